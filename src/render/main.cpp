// velmora-render - the gradient engine on the command line: renders one of the
// demonstration's examples, or sources read from a text file, to a PNG, BMP or
// TGA file (or standard output).
//
// Exit status: 0 when the image is written, 2 for a mistake in the command
// line or the sources, 1 when a file cannot be read or written or memory runs
// out. Every signal that would end the program removes the unfinished file
// first and then ends it (common/ending_signals.h).
//
// Memory is worked out before it is taken: the picture's rows, then the
// sources as they are read, against the memory budget (common/memory_budget.h,
// or --memory), so that a picture or a list too large for the machine is
// refused at once, with status 1, before any file is made, rather than the
// program being killed halfway. Each thread holds bands and a renderer of its
// own: without --threads, the program renders on as many of its default one
// per processor as the budget holds (the bytes are the same on any count).

#include <allegro.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "files/checked_writer.h"
#include "files/png_reader.h"
#include "render/command_line.h"
#include "render/memory_plan.h"
#include "render/over_picture.h"
#include "render/picture_size.h"
#include "render/self_test_command.h"
#include "sources/examples.h"
#include <velmora/gradient.h>
#include "files/image_export.h"
#include "common/printable_text.h"
#include "common/progress_line.h"
#include "sources/source_scaling.h"
#include "files/sources_file.h"
#include "common/standard_streams.h"
#include "common/ending_signals.h"
#include "common/job_threads.h"
#include "common/memory_budget.h"
#include "files/temporary_files.h"

using namespace velmora;

namespace {

const char *const PROGRAM = "velmora-render";

const int EXIT_IO = 1;      // a file that cannot be read or written, or no memory
const int EXIT_MISTAKE = 2; // in the command line or the sources

const char *const NOT_ENOUGH_MEMORY = "not enough memory";

// Which standard streams were closed when the program started.
STANDARD_STREAMS streams;

// Reports a problem as one line on stderr and gives the exit status.
int fail(int status, const std::string &problem)
{
   std::fprintf(stderr, "%s: %s\n", PROGRAM, problem.c_str());
   return status;
}

// A name as it may be shown in a message.
std::string shown(const std::string &name)
{
   return printable_text(name);
}

// The sources file as messages name it.
std::string sources_name(const OPTIONS &o)
{
   return o.sources == "-" ? "<stdin>" : shown(o.sources);
}

// Writes text to standard output and closes it, checking both. Returns the
// exit status.
int write_text_to_stdout(const std::string &text)
{
   int error = streams.closed[1] ? EBADF : 0;
   if (!error && std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
      error = errno ? errno : EIO;
   if (std::fflush(stdout) != 0 && !error)
      error = errno;
   if (std::fclose(stdout) != 0 && !error)
      error = errno;
   if (error)
      return fail(EXIT_IO, std::string("standard output: ") + std::strerror(error));
   return 0;
}

// Whether two stat results are one file.
bool same_file(const struct stat &a, const struct stat &b)
{
   return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Refuses to write the picture over its own sources, through whatever path
// or link (as cp refuses to copy a file onto itself); 0 or the exit status.
int refuse_same_file(const OPTIONS &o)
{
   const bool from_stdin = o.sources == "-";
   struct stat in, out;
   if (o.example || o.output == "-" || (from_stdin && streams.closed[0]) ||
       (from_stdin ? fstat(0, &in) : stat(o.sources.c_str(), &in)) != 0 || !S_ISREG(in.st_mode) ||
       stat(o.output.c_str(), &out) != 0 || !same_file(in, out))
      return 0;
   return fail(EXIT_MISTAKE, shown(o.output) + " and " + (from_stdin ? "standard input" : shown(o.sources)) +
                                " are the same file: the picture would replace its sources");
}

// Where the picture goes, as messages name it.
std::string output_name(const OPTIONS &o)
{
   return o.output == "-" ? "standard output" : shown(o.output);
}

// The sources to render, in the order they are added, the line of each in
// its file, and the size the file names, if any; 0 or the exit status.
int load_sources(const OPTIONS &o, std::uint64_t max_sources, std::uint64_t budget,
                 std::vector<SOURCE> *sources, std::vector<std::uint64_t> *lines, CANVAS_SIZE *size)
{
   if (o.example) {
      *sources = example_sources(o.example);
      return 0;
   }
   const bool from_stdin = o.sources == "-";
   const std::string name = from_stdin ? "<stdin>" : shown(o.sources);
   SOURCES_READING reading;
   reading.max_sources = max_sources;
   reading.lines = lines;
   reading.size = size;
   const SOURCES_LOADED loaded = !from_stdin         ? load_sources_file(o.sources, sources, reading)
                                 : streams.closed[0] ? sources_unreadable(name, EBADF)
                                                     : load_sources_from(0, name, sources, reading);
   switch (loaded.result) {
   case SOURCES_LOADED::READ: break;
   case SOURCES_LOADED::MISTAKE: return fail(EXIT_MISTAKE, loaded.problem);
   case SOURCES_LOADED::CANNOT_READ: return fail(EXIT_IO, loaded.problem);
   case SOURCES_LOADED::TOO_MANY:
      return fail(EXIT_IO, loaded.problem + " in the memory budget of " + memory_size_text(budget) +
                              " (see --memory)");
   }
   if (sources->empty() && !o.quiet)
      std::fprintf(stderr, "%s: warning: %s has no sources: the picture is black\n", PROGRAM,
                   name.c_str());
   return 0;
}

// Scales the sources by --scale or --fit; 0 or the exit status, naming the line (or
// the example's source) that would not fit.
int scale(const OPTIONS &o, const std::vector<std::uint64_t> &lines, std::vector<SOURCE> *sources)
{
   std::size_t which = 0;
   const std::string problem = scale_sources(sources, o.scaling, &which);
   if (problem.empty())
      return 0;
   const std::string option = o.fit ? "--fit" : "--scale";
   if (o.example)
      return fail(EXIT_MISTAKE, option + ": example " + std::to_string(o.example) + ", source " +
                                   std::to_string(which + 1) + ": " + problem);
   return fail(EXIT_MISTAKE,
               sources_name(o) + ":" + std::to_string(lines.at(which)) + ": " + problem + " (" + option + ")");
}

// The list to render from the sources; 0 or the exit status.
int fill_list(const std::vector<SOURCE> &sources, GRADIENT_LIST *list)
{
   if (fill_gradient_list(list, sources) != 0)
      return fail(EXIT_IO, NOT_ENOUGH_MEMORY);
   return 0;
}

// Frees a list however the program leaves the scope that holds it.
struct LIST_OWNER {
   GRADIENT_LIST list;
   LIST_OWNER() { init_gradient_list(&list); }
   ~LIST_OWNER() { free_gradient_list(&list); }
};

const char *step_name(EXPORT_STEP step)
{
   return step == EXPORT_STEP::WRITING ? "writing" : "rendering";
}

// A picture under the light that could not be read to its end, named: the
// export's failure is the picture's. 0 or the exit status.
int picture_unreadable(const OPTIONS &o, const EXPORT_SETTINGS &settings)
{
   if (!settings.picture || settings.picture->problem().empty())
      return 0;
   return fail(EXIT_IO, shown(o.over) + ": " + settings.picture->problem());
}

// Renders and writes the image to standard output; 0 or the exit status.
int export_to_stdout(const GRADIENT_LIST &list, const EXPORT_SETTINGS &settings, const OPTIONS &o,
                     PROGRESS_LINE &progress)
{
   CHECKED_WRITER out(1);
   std::string problem = export_image(list, settings, out);
   if (problem.empty() && !out.flush())
      problem = std::strerror(out.error());
   struct stat st;
   if (problem.empty() && fstat(1, &st) == 0 && S_ISREG(st.st_mode) && fsync(1) != 0)
      problem = std::strerror(errno);
   if (problem.empty() && close(1) != 0)
      problem = std::strerror(errno);
   progress.erase();
   if (const int status = picture_unreadable(o, settings))
      return status;
   if (!problem.empty())
      return fail(EXIT_IO, "standard output: cannot write: " + problem);
   return 0;
}

// Renders and writes the image to its file; 0 or the exit status.
int export_to_file(const GRADIENT_LIST &list, const EXPORT_SETTINGS &settings, const OPTIONS &o,
                   PROGRESS_LINE &progress)
{
   const std::string &path = o.output;
   const std::string problem = export_image_file(list, settings, path);
   progress.erase();
   if (problem.empty())
      return 0;
   if (const int status = picture_unreadable(o, settings))
      return status;
   struct stat there, out;
   const bool is_stdout = stat(path.c_str(), &there) == 0 && fstat(1, &out) == 0 && same_file(there, out);
   return fail(EXIT_IO, shown(path) + ": cannot write: " + problem +
                           (is_stdout ? " (-o - writes to standard output)" : ""));
}

// Refuses a picture whose rows alone do not fit the budget on the fewest
// threads allowed; 0 or the exit status.
int check_picture_memory(const OPTIONS &o, const EXPORT_SETTINGS &settings, std::uint64_t budget)
{
   const std::string problem = picture_memory_problem(o, settings, budget);
   return problem.empty() ? 0 : fail(EXIT_IO, output_name(o) + ": " + problem);
}

// Refuses standard output where the picture cannot go, before anything is
// read; 0 or the exit status.
int check_stdout(const OPTIONS &o)
{
   if (o.output != "-")
      return 0;
   if (streams.closed[1])
      return fail(EXIT_IO, std::string("standard output: cannot write: ") + std::strerror(EBADF));
   if (isatty(1))
      return fail(EXIT_MISTAKE, "standard output is a terminal: redirect it to a file or a program");
   return 0;
}

EXPORT_SETTINGS export_settings(const OPTIONS &options, PNG_READER *picture)
{
   EXPORT_SETTINGS settings;
   set_over_export(options, picture, &settings);
   settings.format = options.format;
   settings.width = options.width;
   settings.height = options.height;
   settings.left = options.left;
   settings.top = options.top;
   settings.compression = options.compression;
   settings.threads = options.threads;
   settings.depth = options.depth;
   if (options.depth == 16 || options.dither || options.linear)
      settings.options = {GRADIENT_FINE, options.dither ? 1 : 0,
                          options.linear ? GRADIENT_LIGHT_LINEAR : GRADIENT_LIGHT_SRGB};
   return settings;
}

// Refuses more sources than fit beside the picture, once its size is
// known; 0 or the exit status.
int check_sources_memory(const OPTIONS &o, const EXPORT_SETTINGS &settings, std::uint64_t budget,
                         const std::vector<SOURCE> &sources, const std::vector<std::uint64_t> &lines)
{
   const std::uint64_t fit = sources_that_fit(o, settings, budget);
   if (sources.size() <= fit)
      return 0;
   const std::string where = o.example ? "example " + std::to_string(o.example)
                                       : (o.sources == "-" ? "<stdin>" : shown(o.sources)) + ":" +
                                            std::to_string(lines.at(std::size_t(fit)));
   return fail(EXIT_IO, where + ": not enough memory for more than " + std::to_string(fit) +
                           " sources in the memory budget of " + memory_size_text(budget) + " (see --memory)");
}

int render(OPTIONS options)
{
   if (const int status = check_stdout(options))
      return status;
   if (const int status = refuse_same_file(options))
      return status;
   PNG_READER picture; // --over's, whose size the output takes
   int status = 0;
   const std::string unfit = options.over.empty() ? "" : open_over_picture(&options, &picture, &status);
   if (!unfit.empty())
      return fail(status, unfit);
   const std::uint64_t budget = options.memory ? options.memory : memory_budget(read_memory_limits());
   // A sources file without --size may name the picture's size: until it is
   // read, the sources are held to what fits beside the smallest picture.
   const bool size_known = options.size_given || options.example || options.fit;
   EXPORT_SETTINGS settings = export_settings(options, &picture);
   if (size_known) {
      if (const int status = check_picture_memory(options, settings, budget))
         return status;
   } else {
      settings.width = settings.height = 1;
   }

   std::vector<SOURCE> sources;
   std::vector<std::uint64_t> lines;
   CANVAS_SIZE size;
   const std::uint64_t max_sources = sources_that_fit(options, settings, budget);
   if (const int status = load_sources(options, max_sources, budget, &sources, &lines, &size))
      return status;
   const std::string sized = take_design_size(size, sources_name(options), &options);
   if (!sized.empty())
      return fail(EXIT_MISTAKE, sized);
   if (!size_known) {
      settings = export_settings(options, &picture);
      if (const int status = check_picture_memory(options, settings, budget))
         return status;
      if (const int status = check_sources_memory(options, settings, budget, sources, lines))
         return status;
   }
   if (const int status = scale(options, lines, &sources))
      return status;
   settings.threads = threads_to_render_on(options, settings, sources.size(), budget);
   std::vector<std::uint64_t>().swap(lines);
   LIST_OWNER owner;
   if (const int status = fill_list(sources, &owner.list))
      return status;
   std::vector<SOURCE>().swap(sources);

   const bool to_stdout = options.output == "-";
   PROGRESS_LINE progress(!options.quiet, output_name(options));
   settings.progress = [&progress](EXPORT_STEP step, std::uint64_t done, std::uint64_t total) {
      progress.update(step_name(step), done, total);
   };
   return to_stdout ? export_to_stdout(owner.list, settings, options, progress)
                    : export_to_file(owner.list, settings, options, progress);
}

} // namespace

int main(int argc, char **argv)
{
   streams = guard_standard_streams();
   note_ignored_signals();
   if (argc < 2) {
      const char *first = std::strchr(HELP_TEXT, '\n');
      const char *second = first ? std::strchr(first + 1, '\n') : nullptr;
      std::fwrite(HELP_TEXT, 1, second ? std::size_t(second - HELP_TEXT + 1) : 0, stderr);
      std::fprintf(stderr, "Try '%s --help' for more.\n", PROGRAM);
      return EXIT_MISTAKE;
   }
   try {
      OPTIONS options;
      const std::string problem = parse_command_line(argc, argv, processor_count(), &options);
      if (!problem.empty())
         return fail(EXIT_MISTAKE, problem + SEE_HELP);
      if (options.action == OPTIONS::HELP)
         return write_text_to_stdout(HELP_TEXT);
      if (options.action == OPTIONS::VERSION)
         return write_text_to_stdout(std::string(PROGRAM) + " " + VELMORA_GRADIENT_VERSION_STRING + "\n");
      if (options.action == OPTIONS::SELF_TEST)
         return run_self_test_command(options.full);

      // Allegro without a display, for its BMP and TGA encoders. It sets signal
      // handlers of its own, which the program's then replace.
      if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
         return fail(EXIT_IO, std::string("cannot start Allegro: ") + allegro_error);
      clean_up_on_signals(remove_temporary_files, AFTER_CLEANUP::DEFAULT_ACTION);
      return render(options);
   } catch (const std::bad_alloc &) {
      return fail(EXIT_IO, NOT_ENOUGH_MEMORY);
   }
}
END_OF_MAIN()
