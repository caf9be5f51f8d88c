/*
 * Compares the JSON text in kPlayerInputActions with hand-written tables, so a changed id, path,
 * flag or member order fails a test. Each test parses the text afresh and shares nothing with the
 * others but the constant tables. The first covers the layout and the top-level members; the other
 * two walk the actions and bindings of the first map, pairing array element i with table row i.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "player/PlayerInputActions.h"

namespace {

using Ordered = nlohmann::ordered_json;

// Lists the member names in parsed order; plain nlohmann::json would hand them back sorted by
// name. Comparing the whole list catches a missing, extra or moved member in one check.
std::vector<std::string> Keys(const Ordered& o) {
  std::vector<std::string> keys;
  for (auto it = o.begin(); it != o.end(); ++it) keys.push_back(it.key());
  return keys;
}

struct ActionRow {
  const char* name;
  const char* type;
  const char* expectedControlType;
  bool initialStateCheck;
  const char* id;
};

// Rows are matched to the actions array by index, so an action inserted in the middle of the text
// needs its row at the same place here.
const ActionRow kActions[] = {
    {"Move", "Value", "Vector2", true, "33c2ce91-7567-4b52-8ae7-e0a85314156e"},
    {"MouseAxis", "Value", "Vector2", true, "7ab59eb1-fff2-4677-8a9e-21cfcaa1adcb"},
    {"Interact", "Button", "Button", false, "41b012eb-cf60-4352-a213-e654bcb90ab4"},
    {"Crouch", "Button", "Button", false, "18edb872-b804-42d5-8b00-13cdca19b95f"},
    {"DropObject", "Button", "Button", false, "a6bf0cbb-ba71-4a83-adb9-956b7aba52b4"},
};

// One row describes a plain binding, the head of a composite or one of its parts, told apart by
// the two flags. The action column holds an action's name, not its id, so renaming an action
// touches both tables.
struct BindingRow {
  const char* name;
  const char* path;
  const char* action;
  bool isComposite;
  bool isPartOfComposite;
  const char* id;
};

// The composite head stands directly before its four parts. No member of a part names its head, so
// this order is what ties them together.
const BindingRow kBindings[] = {
    {"AWSD", "2DVector", "Move", true, false, "ce0ab822-b35d-4f0b-91cc-ef51e1ec8a7d"},
    {"up", "<Keyboard>/w", "Move", false, true, "e733045d-2435-4762-b3ab-dd36371ac18d"},
    {"down", "<Keyboard>/s", "Move", false, true, "b8731a93-f5ce-44c8-9c2a-5cebbb251c53"},
    {"left", "<Keyboard>/a", "Move", false, true, "72577c46-125a-4d56-a119-ee56fe0ef9aa"},
    {"right", "<Keyboard>/d", "Move", false, true, "f14574ca-94d9-4743-bb10-a36cdf74feee"},
    {"", "<Gamepad>/leftStick", "Move", false, false, "baaa5264-fda9-4316-b55e-33d2a889dce1"},
    {"", "<Mouse>/delta", "MouseAxis", false, false, "97900041-4d9f-430e-bd4b-ce1378efef1f"},
    {"", "<Keyboard>/e", "Interact", false, false, "f5ab77ad-dd41-4543-a55a-246b2cc243af"},
    {"", "<Gamepad>/buttonSouth", "Interact", false, false, "c857396b-25cf-4935-a51d-08c11cd0d251"},
    {"", "<Gamepad>/buttonWest", "Crouch", false, false, "2f1ebf93-4b9a-4bbd-ad33-047844bfcccd"},
    {"", "<Keyboard>/leftCtrl", "Crouch", false, false, "2527a09b-6093-4792-b465-1cc18b92ed57"},
    {"", "<Keyboard>/c", "DropObject", false, false, "bea9077f-7b9a-4fb2-ba0e-353ed635161a"},
    {"", "<Gamepad>/buttonEast", "DropObject", false, false, "20d35379-ecd6-47ac-b557-b7ebb031dbbc"},
};

}  // namespace

TEST(PlayerInputActions, TextIsFourSpaceIndentedWithMembersInOrder) {
  // Not const, so operator[] would insert a null for a missing key. The dump and the key list are
  // therefore compared before any member is looked up.
  Ordered doc = Ordered::parse(kPlayerInputActions);
  // Re-printing with four spaces and the parsed order reproduces the text byte for byte, so
  // the indentation and every member's place are as authored.
  EXPECT_EQ(doc.dump(4), std::string(kPlayerInputActions));
  EXPECT_EQ(Keys(doc), (std::vector<std::string>{"version", "name", "maps", "controlSchemes"}));
  EXPECT_EQ(doc["version"], 1);
  EXPECT_EQ(doc["name"], "InputSystem");
  EXPECT_EQ(doc["controlSchemes"], Ordered::array());
  ASSERT_EQ(doc["maps"].size(), 1u);
  const Ordered& map = doc["maps"][0];
  EXPECT_EQ(Keys(map), (std::vector<std::string>{"name", "id", "actions", "bindings"}));
  EXPECT_EQ(map["name"], "Player");
  EXPECT_EQ(map["id"], "ec33680b-8162-40ca-b0d8-1cde20983f7c");
}

TEST(PlayerInputActions, ActionsMatchTheTableFieldByField) {
  const Ordered doc = Ordered::parse(kPlayerInputActions);
  const Ordered& actions = doc["maps"][0]["actions"];
  // Fatal on a mismatch: the loop runs to the JSON size and would read past the end of the table
  // if the text had more actions.
  ASSERT_EQ(actions.size(), std::size(kActions));
  for (std::size_t i = 0; i < actions.size(); ++i) {
    SCOPED_TRACE(kActions[i].name);
    const Ordered& a = actions[i];
    EXPECT_EQ(Keys(a), (std::vector<std::string>{"name", "type", "id", "expectedControlType", "processors",
                                                 "interactions", "initialStateCheck"}));
    EXPECT_EQ(a["name"], kActions[i].name);
    EXPECT_EQ(a["type"], kActions[i].type);
    EXPECT_EQ(a["id"], kActions[i].id);
    EXPECT_EQ(a["expectedControlType"], kActions[i].expectedControlType);
    EXPECT_EQ(a["processors"], "");
    EXPECT_EQ(a["interactions"], "");
    // A JSON boolean equals only a boolean, so 0 or 1 in the text fails.
    EXPECT_EQ(a["initialStateCheck"], kActions[i].initialStateCheck);
  }
}

TEST(PlayerInputActions, BindingsMatchTheTableFieldByField) {
  const Ordered doc = Ordered::parse(kPlayerInputActions);
  const Ordered& bindings = doc["maps"][0]["bindings"];
  ASSERT_EQ(bindings.size(), std::size(kBindings));
  for (std::size_t i = 0; i < bindings.size(); ++i) {
    // The id labels a failure because eight of the thirteen names are empty.
    SCOPED_TRACE(kBindings[i].id);
    const Ordered& b = bindings[i];
    EXPECT_EQ(Keys(b), (std::vector<std::string>{"name", "id", "path", "interactions", "processors", "groups",
                                                 "action", "isComposite", "isPartOfComposite"}));
    EXPECT_EQ(b["name"], kBindings[i].name);
    EXPECT_EQ(b["id"], kBindings[i].id);
    EXPECT_EQ(b["path"], kBindings[i].path);
    EXPECT_EQ(b["interactions"], "");
    EXPECT_EQ(b["processors"], "");
    EXPECT_EQ(b["groups"], "");
    EXPECT_EQ(b["action"], kBindings[i].action);
    EXPECT_EQ(b["isComposite"], kBindings[i].isComposite);
    EXPECT_EQ(b["isPartOfComposite"], kBindings[i].isPartOfComposite);
  }
}
