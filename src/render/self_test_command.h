// velmora-render --self-test [--full]: the engine's self-test, a line for
// each check on standard output.
#ifndef VELMORA_RENDER_SELF_TEST_COMMAND_H
#define VELMORA_RENDER_SELF_TEST_COMMAND_H

// Runs every check; returns the exit status: 0 when all match what is
// published, 1 when one differs (named on standard error too) or standard
// output cannot be written.
int run_self_test_command(bool full);

#endif // VELMORA_RENDER_SELF_TEST_COMMAND_H
