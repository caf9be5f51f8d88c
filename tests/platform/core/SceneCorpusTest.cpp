/*
 * Runs each file of the corpus folder through the fuzz entry in this process, so a crash fails the
 * run; an empty folder fails the count check.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/SceneFuzzEntry.h"

TEST(SceneCorpus, EverySeedLoadsOrIsRefusedWithoutCrashing) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(FIVEDAYS_SCENE_CORPUS)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fd::fuzz::LoadSceneBytes(bytes.data(), bytes.size());
    ++files;
  }
  EXPECT_GT(files, 0);
}
