#pragma once
// Keys by name, for the key scripts of the tests, benchmarks and fuzz
// targets and for their messages; the program itself has no use for them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"

// A readable name ("F1", "Ctrl-C", "Alt-X", "Left", "a", "é" as "\x82"), for tests and messages.
std::string keyName(Key key);

// The key a name gives back ("Home", "Ctrl-Left", "Enter", "Esc", "Break", "Ctrl-C", "F12").
std::optional<Key> keyFromName(std::string_view name);

// A key script: plain bytes are character keys, "{Name}" a named key, "{{" a
// literal "{". Unknown names give nothing.
std::optional<std::vector<Key>> parseKeyScript(std::string_view script);
