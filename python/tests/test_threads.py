"""render() lets go of the GIL while it computes: other threads run, and
threads rendering at once get the same pixels."""

import threading
import time

import velmora


# Sixteen points that each reach the whole picture: a picture that takes a
# while (a tenth of a second or more), so that a stall would show.
SLOW = [("point", 125 * i, 90 * (i % 7), 16 * i, 255 - 16 * i, 99, 2500) for i in range(16)]
SIZE = (2000, 1500)


def test_other_threads_run_while_a_picture_is_computed():
    started = time.perf_counter()
    velmora.render(SLOW, *SIZE)
    alone = time.perf_counter() - started

    # While another thread renders the same picture, this one keeps counting;
    # with the GIL held it would stand still for the whole render.
    longest_stall = 0.0
    done = threading.Event()
    worker = threading.Thread(target=lambda: (velmora.render(SLOW, *SIZE), done.set()))
    last = time.perf_counter()
    worker.start()
    while not done.is_set():
        now = time.perf_counter()
        longest_stall = max(longest_stall, now - last)
        last = now
    worker.join()
    assert longest_stall < alone / 2, (longest_stall, alone)


def test_threads_rendering_at_once_agree():
    sources = velmora.example(1)
    expected = velmora.render(sources, 640, 480).tobytes()
    results = [None] * 4

    def work(i):
        results[i] = velmora.render(sources, 640, 480).tobytes()

    threads = [threading.Thread(target=work, args=(i,)) for i in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert results == [expected] * 4
