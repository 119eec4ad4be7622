/*
 * Looks up an X keysym name in a table of Allegro scancodes that is built on the first call and
 * kept for later ones.
 */
#include "support/allegro_keys.h"

#include <allegro.h>

#include <map>
#include <stdexcept>

namespace {

std::map<std::string, int> named_keys()
{
   // Names match exactly, case included: "Escape" is found, "escape" is not.
   std::map<std::string, int> keys = {
      {"space", KEY_SPACE},      {"Escape", KEY_ESC},        {"Return", KEY_ENTER},
      {"Tab", KEY_TAB},          {"F1", KEY_F1},             {"F2", KEY_F2},
      {"F3", KEY_F3},            {"Delete", KEY_DEL},
      {"KP_Delete", KEY_DEL_PAD}, {"Prior", KEY_PGUP},       {"Next", KEY_PGDN},
      {"Left", KEY_LEFT},        {"Right", KEY_RIGHT},       {"Up", KEY_UP},
      {"Down", KEY_DOWN},        {"equal", KEY_EQUALS},      {"minus", KEY_MINUS},
      {"KP_Add", KEY_PLUS_PAD},  {"KP_Subtract", KEY_MINUS_PAD},
      {"Control_L", KEY_LCONTROL}, {"Shift_L", KEY_LSHIFT},  {"BackSpace", KEY_BACKSPACE},
   };
   // Relies on Allegro numbering its letter keys in a row: 'c' gives KEY_A + 2, which is KEY_C.
   for (char c = 'a'; c <= 'z'; c++)
      keys[std::string(1, c)] = KEY_A + (c - 'a');
   for (char c = '0'; c <= '9'; c++)
      keys[std::string(1, c)] = KEY_0 + (c - '0');
   return keys;
}

} // namespace

int allegro_scancode(const std::string &keysym)
{
   static const std::map<std::string, int> keys = named_keys();
   const auto found = keys.find(keysym);
   // An unlisted name throws here, so a test never waits for a wrong scancode.
   if (found == keys.end())
      throw std::invalid_argument("no Allegro scancode known for the keysym " + keysym);
   return found->second;
}
