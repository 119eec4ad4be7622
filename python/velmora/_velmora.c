/* velmora._velmora: the plain C calls of src/bindings/bindings.h for the
   velmora package, which checks the arguments and shapes the results
   (velmora/__init__.py). Whatever it is given, it raises rather than crashes;
   rendering and reading run without the GIL, and a render answers Ctrl+C. */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <limits.h>
#include <stdint.h>
#include <string.h>
#include <time.h>

#include "bindings/bindings.h"
#include <velmora/gradient.h>

/* Raises for what a bindings call returned; NULL, or None for VB_OK. */
static PyObject *result_of(int result)
{
   switch (result) {
   case VB_OK:
      Py_RETURN_NONE;
   case VB_NO_MEMORY:
      return PyErr_NoMemory();
   case VB_UNAVAILABLE:
      PyErr_SetString(PyExc_ValueError, "this build of velmora does not render in that mode");
      return NULL;
   default:
      PyErr_SetString(PyExc_ValueError, "the engine refuses these arguments");
      return NULL;
   }
}

static PyObject *modes(PyObject *self, PyObject *unused)
{
   VB_MODE list[16];
   const int count = vb_modes(list, 16);
   PyObject *out = PyList_New(0);
   for (int i = 0; out && i < count && i < 16; i++) {
      PyObject *m = Py_BuildValue("(iOO)", list[i].depth, list[i].dither ? Py_True : Py_False,
                                  list[i].linear_light ? Py_True : Py_False);
      if (!m || PyList_Append(out, m) < 0) {
         Py_XDECREF(m);
         Py_CLEAR(out);
         break;
      }
      Py_DECREF(m);
   }
   return out;
}

static PyObject *buffer_size(PyObject *self, PyObject *args)
{
   int width, height, channels;
   VB_MODE mode;
   if (!PyArg_ParseTuple(args, "iiiipp", &width, &height, &channels, &mode.depth, &mode.dither,
                         &mode.linear_light))
      return NULL;
   size_t bytes = 0;
   const int sized = vb_render_buffer_size(width, height, channels, &mode, &bytes);
   if (sized != VB_OK)
      return result_of(sized);
   return PyLong_FromSize_t(bytes);
}

/* A long picture is rendered in bands (vb_next_tile()), each without the
   GIL, with a look for signals between them: Ctrl+C stops it within a band.
   The engine gives a band the pixels it has in the whole picture. */

/* About how long a band takes: short beside the tenth of a second in which
   Ctrl+C should be answered, long beside a call's own cost. */
static const double BAND_SECONDS = 0.02;
/* Bands never hold fewer pixels, whatever the time of the last one. */
static const uint64_t LEAST_BAND_PIXELS = 256;
/* A band holds at most this many times the last one's pixels, so that a
   band over a cheap part of the picture does not make the next one long. */
static const double BAND_GROWTH = 4.0;
/* Nor more than this, so that a band's row of RGBA fits the int strides of
   the engine's calls (no picture has more than INT_MAX * INT_MAX pixels). */
static const uint64_t MOST_BAND_PIXELS = INT_MAX / 4;

static double seconds_now(void)
{
   struct timespec t;
   clock_gettime(CLOCK_MONOTONIC, &t);
   return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

/* The first band, before one has been timed: each source costs a few
   nanoseconds a pixel, so this takes a few milliseconds at most. */
static uint64_t first_band_pixels(size_t sources)
{
   const uint64_t pixels = ((uint64_t)1 << 20) / ((uint64_t)sources + 1);
   return pixels < LEAST_BAND_PIXELS ? LEAST_BAND_PIXELS : pixels;
}

/* The next band's pixels, from how long the last one's took. */
static uint64_t next_band_pixels(uint64_t pixels, double took)
{
   double wanted = (double)pixels * BAND_GROWTH;
   if (took > 0 && (double)pixels * (BAND_SECONDS / took) < wanted)
      wanted = (double)pixels * (BAND_SECONDS / took);
   if (wanted < (double)LEAST_BAND_PIXELS)
      return LEAST_BAND_PIXELS;
   return wanted > (double)MOST_BAND_PIXELS ? MOST_BAND_PIXELS : (uint64_t)wanted;
}

/* What each band is: the light alone, the light over a picture (under: its
   values, row after row, as vb_renderer_over() takes them), or the light as
   a transparent layer. */
enum { JOB_RENDER, JOB_OVER, JOB_LAYER };
typedef struct JOB {
   int kind;
   const unsigned char *under;
   int under_depth, under_channels, blend;
} JOB;

/* The band's pixels into at. */
static int render_band(VB_RENDERER *renderer, const JOB *job, const VB_TILE *band, int left, int top,
                       unsigned char *at)
{
   const int x = left + band->x, y = top + band->y;
   if (job->kind == JOB_OVER) {
      const uint64_t under_pixel_bytes = (uint64_t)job->under_channels * (uint64_t)(job->under_depth / 8);
      return vb_renderer_over(renderer, job->under + (size_t)(band->first * under_pixel_bytes), job->under_depth,
                              job->under_channels, job->blend, band->width, band->height, x, y, at);
   }
   if (job->kind == JOB_LAYER)
      return vb_renderer_layer(renderer, band->width, band->height, x, y, at);
   return vb_renderer_render(renderer, band->width, band->height, x, y, at);
}

/* Renders the picture band by band into out, which holds it all, through
   one renderer. Returns what a call returned when it failed, VB_OK, or
   INTERRUPTED with a Python exception set when a signal handler raised one
   (KeyboardInterrupt for Ctrl+C). */
enum { INTERRUPTED = -100 };
static int render_bands(const int *sources, size_t count, int width, int height, int left, int top,
                        int channels, const VB_MODE *mode, const JOB *job, void *out)
{
   const uint64_t pixel_bytes = (uint64_t)channels * (uint64_t)(mode->depth / 8);
   VB_RENDERER *renderer = NULL;
   int result;
   Py_BEGIN_ALLOW_THREADS
   result = vb_renderer_new(sources, count, channels, mode, &renderer);
   Py_END_ALLOW_THREADS
   uint64_t most = first_band_pixels(count);
   VB_TILE band = {0, 0, 0, 0, 0};
   while (result == VB_OK && vb_next_tile(width, height, most, &band)) {
      unsigned char *at = (unsigned char *)out + (size_t)(band.first * pixel_bytes);
      const double started = seconds_now();
      Py_BEGIN_ALLOW_THREADS
      result = render_band(renderer, job, &band, left, top, at);
      Py_END_ALLOW_THREADS
      if (result == VB_OK && PyErr_CheckSignals() < 0)
         result = INTERRUPTED;
      most = next_band_pixels((uint64_t)band.width * (uint64_t)band.height, seconds_now() - started);
   }
   vb_renderer_free(renderer);
   return result;
}

/* Checks the buffers and renders: sources the bytes of C ints
   (VB_SOURCE_FIELDS a source), out writable bytes, at least buffer_size()
   of them, aligned; NULL with an exception set, or None. */
static PyObject *render_job(const Py_buffer *sources, int width, int height, int left, int top, int channels,
                            const VB_MODE *mode, const JOB *job, const Py_buffer *out)
{
   size_t bytes = 0;
   const int sized = vb_render_buffer_size(width, height, channels, mode, &bytes);
   if (sized != VB_OK)
      return result_of(sized);
   if (sources->len % ((Py_ssize_t)sizeof(int) * VB_SOURCE_FIELDS) != 0 ||
       ((uintptr_t)sources->buf & (sizeof(int) - 1)) != 0) {
      PyErr_SetString(PyExc_ValueError, "sources must be C ints, eight a source");
      return NULL;
   }
   if ((size_t)out->len < bytes || ((uintptr_t)out->buf & 3) != 0) {
      PyErr_SetString(PyExc_ValueError, "the output buffer is too small or not aligned");
      return NULL;
   }
   const size_t count = (size_t)sources->len / (sizeof(int) * VB_SOURCE_FIELDS);
   const int rendered = render_bands((const int *)sources->buf, count, width, height, left, top, channels, mode,
                                     job, out->buf);
   return rendered == INTERRUPTED ? NULL : result_of(rendered);
}

/* render(sources, width, height, left, top, channels, depth, dither, linear, out):
   both buffers contiguous (as the y* and w* formats ask) and aligned. */
static PyObject *render(PyObject *self, PyObject *args)
{
   Py_buffer sources, out;
   int width, height, left, top, channels;
   VB_MODE mode;
   if (!PyArg_ParseTuple(args, "y*iiiiiippw*", &sources, &width, &height, &left, &top, &channels,
                         &mode.depth, &mode.dither, &mode.linear_light, &out))
      return NULL;
   const JOB job = {JOB_RENDER, NULL, 0, 0, 0};
   PyObject *result = render_job(&sources, width, height, left, top, channels, &mode, &job, &out);
   PyBuffer_Release(&sources);
   PyBuffer_Release(&out);
   return result;
}

/* over(sources, left, top, depth, dither, linear, under, width, height,
   under_depth, under_channels, blend, out): under the picture's values, row
   after row, contiguous and aligned to its values; out the result's, 4
   channels where the picture has alpha, 3 where it has not. */
static PyObject *over(PyObject *self, PyObject *args)
{
   Py_buffer sources, under, out;
   int left, top, width, height, under_depth, under_channels, blend;
   VB_MODE mode;
   if (!PyArg_ParseTuple(args, "y*iiippy*iiiiiw*", &sources, &left, &top, &mode.depth, &mode.dither,
                         &mode.linear_light, &under, &width, &height, &under_depth, &under_channels, &blend, &out))
      return NULL;
   PyObject *result = NULL;
   const int channels = under_channels % 2 == 0 ? 4 : 3;
   const uint64_t under_pixel_bytes = (uint64_t)under_channels * (uint64_t)(under_depth / 8);
   if ((under_depth != 8 && under_depth != 16) || under_channels < 1 || under_channels > 4 || width < 0 ||
       height < 0 || (uint64_t)under.len % under_pixel_bytes != 0 ||
       (uint64_t)under.len / under_pixel_bytes != (uint64_t)width * (uint64_t)height ||
       ((uintptr_t)under.buf & (uintptr_t)(under_depth / 8 - 1)) != 0) {
      PyErr_SetString(PyExc_ValueError, "the picture under the light is not width x height pixels of its channels");
   } else {
      const JOB job = {JOB_OVER, (const unsigned char *)under.buf, under_depth, under_channels, blend};
      result = render_job(&sources, width, height, left, top, channels, &mode, &job, &out);
   }
   PyBuffer_Release(&sources);
   PyBuffer_Release(&under);
   PyBuffer_Release(&out);
   return result;
}

/* layer(sources, width, height, left, top, depth, dither, linear, out): RGBA. */
static PyObject *layer(PyObject *self, PyObject *args)
{
   Py_buffer sources, out;
   int width, height, left, top;
   VB_MODE mode;
   if (!PyArg_ParseTuple(args, "y*iiiiippw*", &sources, &width, &height, &left, &top, &mode.depth, &mode.dither,
                         &mode.linear_light, &out))
      return NULL;
   const JOB job = {JOB_LAYER, NULL, 0, 0, 0};
   PyObject *result = render_job(&sources, width, height, left, top, 4, &mode, &job, &out);
   PyBuffer_Release(&sources);
   PyBuffer_Release(&out);
   return result;
}

/* A source's VB_SOURCE_FIELDS ints as a tuple. */
static PyObject *source_tuple(const int *f)
{
   return Py_BuildValue("(iiiiiiii)", f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
}

/* The size line's (width, height), or None where the text has none. */
static PyObject *size_of(const VB_PARSED *parsed)
{
   int width, height;
   if (!vb_parsed_size(parsed, &width, &height))
      Py_RETURN_NONE;
   return Py_BuildValue("(ii)", width, height);
}

/* (sources, lines, mistake_line, mistake, size): the sources as 8-tuples of
   ints, size as size_of() gives it. */
static PyObject *parsed_result(VB_PARSED *parsed)
{
   const size_t count = vb_parsed_count(parsed);
   const int *fields = vb_parsed_sources(parsed);
   PyObject *sources = PyList_New((Py_ssize_t)count);
   PyObject *lines = PyList_New((Py_ssize_t)count);
   PyObject *size = size_of(parsed);
   PyObject *result = NULL;
   if (!sources || !lines || !size)
      goto done;
   for (size_t i = 0; i < count; i++) {
      const int *f = fields + i * VB_SOURCE_FIELDS;
      PyObject *s = source_tuple(f);
      PyObject *line = PyLong_FromSize_t(vb_parsed_line(parsed, i));
      if (!s || !line) {
         Py_XDECREF(s);
         Py_XDECREF(line);
         goto done;
      }
      PyList_SET_ITEM(sources, (Py_ssize_t)i, s);
      PyList_SET_ITEM(lines, (Py_ssize_t)i, line);
   }
   result = Py_BuildValue("(OOnsO)", sources, lines, (Py_ssize_t)vb_parsed_mistake_line(parsed),
                          vb_parsed_mistake(parsed), size);
done:
   Py_XDECREF(sources);
   Py_XDECREF(lines);
   Py_XDECREF(size);
   return result;
}

static PyObject *parse_text(PyObject *self, PyObject *args)
{
   Py_buffer text;
   if (!PyArg_ParseTuple(args, "y*", &text))
      return NULL;
   VB_PARSED *parsed;
   Py_BEGIN_ALLOW_THREADS
   parsed = vb_parse_text((const char *)text.buf, (size_t)text.len);
   Py_END_ALLOW_THREADS
   PyBuffer_Release(&text);
   if (!parsed)
      return PyErr_NoMemory();
   PyObject *result = parsed_result(parsed);
   vb_parsed_free(parsed);
   return result;
}

/* example(n): a list of 8-tuples of ints, empty for no such example. */
static PyObject *example(PyObject *self, PyObject *args)
{
   int number;
   if (!PyArg_ParseTuple(args, "i", &number))
      return NULL;
   const size_t count = vb_example(number, NULL, 0);
   int *fields = PyMem_Malloc((count + 1) * VB_SOURCE_FIELDS * sizeof(int));
   if (!fields)
      return PyErr_NoMemory();
   vb_example(number, fields, count);
   PyObject *out = PyList_New((Py_ssize_t)count);
   for (size_t i = 0; out && i < count; i++) {
      const int *f = fields + i * VB_SOURCE_FIELDS;
      PyObject *s = source_tuple(f);
      if (!s)
         Py_CLEAR(out);
      else
         PyList_SET_ITEM(out, (Py_ssize_t)i, s);
   }
   PyMem_Free(fields);
   return out;
}

/* save_png(path, values, width, height, channels, depth): values the
   picture's, contiguous, in the machine's byte order. None; or a string, why
   the file could not be written. */
static PyObject *save_png(PyObject *self, PyObject *args)
{
   Py_buffer path, values;
   int width, height, channels, depth;
   if (!PyArg_ParseTuple(args, "y*y*iiii", &path, &values, &width, &height, &channels, &depth))
      return NULL;
   PyObject *result = NULL;
   const uint64_t bytes = (uint64_t)(width > 0 ? width : 0) * (uint64_t)(height > 0 ? height : 0) *
                          (uint64_t)channels * (uint64_t)(depth / 8);
   if (memchr(path.buf, 0, (size_t)path.len) || (uint64_t)values.len != bytes ||
       ((uintptr_t)values.buf & (uintptr_t)(depth / 8 - 1)) != 0) {
      PyErr_SetString(PyExc_ValueError, "the picture is not width x height pixels of its channels");
   } else {
      char problem[512];
      char *const name = PyMem_Malloc((size_t)path.len + 1);
      if (!name) {
         PyErr_NoMemory();
      } else {
         memcpy(name, path.buf, (size_t)path.len);
         name[path.len] = '\0';
         int saved;
         Py_BEGIN_ALLOW_THREADS
         saved = vb_save_png(name, values.buf, width, height, channels, depth, problem, sizeof problem);
         Py_END_ALLOW_THREADS
         PyMem_Free(name);
         result = saved == VB_NOT_WRITTEN ? PyUnicode_DecodeUTF8(problem, (Py_ssize_t)strlen(problem), "replace")
                                          : result_of(saved);
      }
   }
   PyBuffer_Release(&path);
   PyBuffer_Release(&values);
   return result;
}

/* kind_names(): {code: name} for the kinds that sources files name. */
static PyObject *kind_names(PyObject *self, PyObject *unused)
{
   static const int kinds[] = {GS_AMBIENT, GS_POINT, GS_HLINE, GS_VLINE};
   PyObject *out = PyDict_New();
   for (size_t i = 0; out && i < sizeof kinds / sizeof kinds[0]; i++) {
      const char *name = vb_kind_name(kinds[i]);
      PyObject *code = PyLong_FromLong(kinds[i]);
      PyObject *text = name ? PyUnicode_FromString(name) : NULL;
      if (!code || !text || PyDict_SetItem(out, code, text) < 0)
         Py_CLEAR(out);
      Py_XDECREF(code);
      Py_XDECREF(text);
   }
   return out;
}

/* curve_names(): the curves' names, in the order of their codes (from 0). */
static PyObject *curve_names(PyObject *self, PyObject *unused)
{
   PyObject *out = PyList_New(0);
   for (int code = 0; out && vb_curve_name(code); code++) {
      PyObject *name = PyUnicode_FromString(vb_curve_name(code));
      if (!name || PyList_Append(out, name) < 0)
         Py_CLEAR(out);
      Py_XDECREF(name);
   }
   return out;
}

/* self_test(full, planted): the engine's self-test (vb_self_test()), run
   without the GIL, which each check's report takes back to keep the check,
   (case, kernels, threads, passed, got, published, line), and to look for
   signals: Ctrl+C stops it between checks. Returns (differing, checks). */
typedef struct SELF_TEST_RUN {
   PyObject *checks;
   PyThreadState *released; /* the GIL, while the engine works */
   int failed;              /* an exception is set */
} SELF_TEST_RUN;

static int keep_check(const VB_SELF_TEST_CHECK *c, void *context)
{
   SELF_TEST_RUN *run = context;
   PyEval_RestoreThread(run->released);
   PyObject *check = Py_BuildValue("(ssiOsss)", c->what, c->kernels, c->threads, c->passed ? Py_True : Py_False,
                                   c->got, c->published, c->line);
   if (!check || PyList_Append(run->checks, check) < 0 || PyErr_CheckSignals() < 0)
      run->failed = 1;
   Py_XDECREF(check);
   run->released = PyEval_SaveThread();
   return run->failed;
}

static PyObject *self_test(PyObject *self, PyObject *args)
{
   int full, planted;
   if (!PyArg_ParseTuple(args, "pi", &full, &planted))
      return NULL;
   SELF_TEST_RUN run = {PyList_New(0), NULL, 0};
   if (!run.checks)
      return NULL;
   run.released = PyEval_SaveThread();
   const int differing = vb_self_test(full, planted, keep_check, &run);
   PyEval_RestoreThread(run.released);
   PyObject *result = NULL;
   if (differing >= 0)
      result = Py_BuildValue("(iO)", differing, run.checks);
   else if (differing == VB_NO_MEMORY)
      PyErr_NoMemory();
   else if (!run.failed)
      PyErr_SetString(PyExc_RuntimeError, "the engine's self-test could not be run");
   Py_DECREF(run.checks);
   return result;
}

static PyMethodDef METHODS[] = {
   {"modes", modes, METH_NOARGS, "The modes this build renders in: (depth, dither, linear) tuples."},
   {"buffer_size", buffer_size, METH_VARARGS,
    "buffer_size(width, height, channels, depth, dither, linear): bytes render() needs."},
   {"render", render, METH_VARARGS,
    "render(sources, width, height, left, top, channels, depth, dither, linear, out)."},
   {"over", over, METH_VARARGS,
    "over(sources, left, top, depth, dither, linear, under, width, height, under_depth, under_channels, "
    "blend, out)."},
   {"layer", layer, METH_VARARGS, "layer(sources, width, height, left, top, depth, dither, linear, out)."},
   {"parse_text", parse_text, METH_VARARGS,
    "parse_text(bytes) -> (sources, lines, mistake_line, mistake, size)."},
   {"example", example, METH_VARARGS, "example(n) -> the sources of example n (empty if none)."},
   {"kind_names", kind_names, METH_NOARGS, "{kind code: name} for the named kinds."},
   {"save_png", save_png, METH_VARARGS,
    "save_png(path, values, width, height, channels, depth) -> None, or why the file was not written."},
   {"curve_names", curve_names, METH_NOARGS, "The curves' names, in the order of their codes."},
   {"self_test", self_test, METH_VARARGS, "self_test(full, planted) -> (differing, checks)."},
   {NULL, NULL, 0, NULL},
};

static struct PyModuleDef MODULE = {
   PyModuleDef_HEAD_INIT, "velmora._velmora",
   "The plain C calls under the velmora package; use the package instead.", -1, METHODS,
};

PyMODINIT_FUNC PyInit__velmora(void)
{
   PyObject *m = PyModule_Create(&MODULE);
   if (!m)
      return NULL;
   if (PyModule_AddStringConstant(m, "VERSION", VELMORA_GRADIENT_VERSION_STRING) < 0 ||
       PyModule_AddIntConstant(m, "EXAMPLE_COUNT", vb_example_count()) < 0 ||
       PyModule_AddIntConstant(m, "AMBIENT", GS_AMBIENT) < 0 ||
       PyModule_AddIntConstant(m, "POINT", GS_POINT) < 0 ||
       PyModule_AddIntConstant(m, "HLINE", GS_HLINE) < 0 ||
       PyModule_AddIntConstant(m, "VLINE", GS_VLINE) < 0 ||
       PyModule_AddIntConstant(m, "CURVE_LINEAR", GRADIENT_CURVE_LINEAR) < 0 ||
       PyModule_AddIntConstant(m, "CURVE_SMOOTH", GRADIENT_CURVE_SMOOTH) < 0 ||
       PyModule_AddIntConstant(m, "CURVE_SHARP", GRADIENT_CURVE_SHARP) < 0 ||
       PyModule_AddIntConstant(m, "CURVE_SOFT", GRADIENT_CURVE_SOFT) < 0 ||
       PyModule_AddIntConstant(m, "CURVE_LIGHT", GRADIENT_CURVE_LIGHT) < 0 ||
       PyModule_AddIntConstant(m, "BLEND_ADD", GRADIENT_BLEND_ADD) < 0 ||
       PyModule_AddIntConstant(m, "BLEND_MULTIPLY", GRADIENT_BLEND_MULTIPLY) < 0 ||
       PyModule_AddIntConstant(m, "BLEND_SCREEN", GRADIENT_BLEND_SCREEN) < 0) {
      Py_DECREF(m);
      return NULL;
   }
   return m;
}
