#pragma once
// placeholder; see SettingsStore.cpp
