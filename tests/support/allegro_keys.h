// The Allegro scancode (KEY_SPACE, ...) that Allegro's X keyboard driver
// gives the key of an X keysym name ("space"), for the tests that wait for
// the Allegro spy's "key down N" and "key read N" lines.
#ifndef VELMORA_TESTS_ALLEGRO_KEYS_H
#define VELMORA_TESTS_ALLEGRO_KEYS_H

#include <string>

// Throws std::invalid_argument for a keysym the table does not have.
int allegro_scancode(const std::string &keysym);

#endif // VELMORA_TESTS_ALLEGRO_KEYS_H
