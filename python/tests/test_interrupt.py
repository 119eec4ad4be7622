"""Ctrl+C stops a long render, the self-test and a read from a pipe that
nobody writes to: each runs in a process of its own (this interpreter), which
says when it is about to start; SIGINT is sent then, and KeyboardInterrupt
must come within INTERRUPTED_WITHIN seconds (not once the render, the test or
the read is over)."""

import os
import signal
import subprocess
import sys
import time

import pytest

# A band of a render takes about 0.02 s; this leaves room for a loaded
# machine and is still far below the render's whole time (seconds).
INTERRUPTED_WITHIN = 0.5
# Beyond this the process is taken to have hung, and is killed.
HUNG_AFTER = 30

def announcing(seconds, script):
    """The script, run after a thread that prints "start" once the main thread
    has let go of the GIL (which it does only inside the call: the switch
    interval is made so long that it never has to before) and the given
    seconds more. SIGINT, sent on that line, comes while the call runs: for a
    render, once its bands have grown to their size."""
    return """
import sys, threading, time, velmora
sys.setswitchinterval(1000)
go = threading.Lock()
go.acquire()
def announce():
    with go:
        time.sleep(%r)
        print("start", flush=True)
threading.Thread(target=announce, daemon=True).start()
""" % seconds + script


# 100 points that each reach the whole 8000 x 6000 picture: seconds of work
# (the tests' machine takes 3). The picture's memory is traced, to see it
# given back.
LONG_RENDER = announcing(0.3, """
import tracemalloc
sources = [("point", 80 * i, 60 * (i % 10), 2 * i, 255 - 2 * i, 99, 12000) for i in range(100)]
tracemalloc.start()
try:
    go.release()
    velmora.render(sources, 8000, 6000)
    print("finished", flush=True)
except KeyboardInterrupt:
    print("interrupted", time.monotonic(), flush=True)
print("held", tracemalloc.get_traced_memory()[0], flush=True)
""")

# The self-test's checks each take a few hundredths of a second here.
SELF_TEST = announcing(0.3, """
try:
    go.release()
    velmora.self_test()
    print("finished", flush=True)
except KeyboardInterrupt:
    print("interrupted", time.monotonic(), flush=True)
""")

READ = announcing(0, """
try:
    go.release()
    velmora.read_sources(sys.argv[1])
    print("finished", flush=True)
except KeyboardInterrupt:
    print("interrupted", time.monotonic(), flush=True)
""")


def interrupt_when_started(script, *args, cwd):
    """Runs the script, sends SIGINT once it prints "start", and returns
    (seconds from SIGINT to KeyboardInterrupt, the lines it printed after)."""
    child = subprocess.Popen([sys.executable, "-c", script, *args], cwd=cwd,
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline() == "start\n", child.stderr.read()
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        out, err = child.communicate(timeout=HUNG_AFTER)
    except subprocess.TimeoutExpired:
        pytest.fail("still running %d s after SIGINT" % HUNG_AFTER)
    finally:
        if child.poll() is None:
            child.kill()
            child.communicate()
    lines = dict(line.split(" ", 1) if " " in line else (line, "")
                 for line in out.splitlines())
    assert child.returncode == 0, err
    assert "interrupted" in lines, out
    return float(lines["interrupted"]) - sent, lines


def test_ctrl_c_stops_a_long_render_and_gives_its_memory_back(tmp_path):
    took, lines = interrupt_when_started(LONG_RENDER, cwd=tmp_path)
    print("KeyboardInterrupt %.3f s after SIGINT" % took)
    assert took < INTERRUPTED_WITHIN
    # The picture (144 MB) is gone once the exception is.
    assert int(lines["held"]) < 1_000_000


def test_ctrl_c_stops_the_self_test_between_checks(tmp_path):
    took, _ = interrupt_when_started(SELF_TEST, cwd=tmp_path)
    print("KeyboardInterrupt %.3f s after SIGINT" % took)
    assert took < INTERRUPTED_WITHIN


@pytest.mark.parametrize("writer", [False, True], ids=["nobody opened it", "a writer who is silent"])
def test_ctrl_c_stops_reading_sources_from_a_pipe(tmp_path, writer):
    # Without a writer the open waits; with one that writes nothing, the read.
    fifo = tmp_path / "sources.fifo"
    os.mkfifo(fifo)
    held = os.open(fifo, os.O_RDWR) if writer else None
    try:
        took, _ = interrupt_when_started(READ, str(fifo), cwd=tmp_path)
    finally:
        if held is not None:
            os.close(held)
    print("KeyboardInterrupt %.3f s after SIGINT" % took)
    assert took < INTERRUPTED_WITHIN
