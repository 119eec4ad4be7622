// velmora-render - the gradient engine on the command line: renders one of the
// demonstration's examples, or sources read from a text file, to a PNG, BMP or
// TGA file (or standard output).
//
// Exit status: 0 when the image is written, 2 for a mistake in the command
// line or the sources, 1 when a file cannot be read or written or memory runs
// out. SIGINT, SIGTERM and SIGHUP remove the unfinished file and end the
// program by the same signal; SIGXFSZ is ignored, so that a file beyond the
// size limit is a write error like any other.

#include <allegro.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "files/checked_writer.h"
#include "render/command_line.h"
#include "sources/examples.h"
#include <velmora/gradient.h>
#include "files/image_export.h"
#include "common/printable_text.h"
#include "common/progress_line.h"
#include "sources/source_scaling.h"
#include "sources/sources_reader.h"
#include "common/standard_streams.h"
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

void end_by_signal(int signal_number)
{
   remove_temporary_files();
   std::signal(signal_number, SIG_DFL);
   raise(signal_number);
}

void install_signal_handlers()
{
   struct sigaction action = {};
   action.sa_handler = end_by_signal;
   sigfillset(&action.sa_mask); // one handler at a time
   for (int s : {SIGINT, SIGTERM, SIGHUP})
      sigaction(s, &action, nullptr);
   std::signal(SIGXFSZ, SIG_IGN);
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

// The sources to render, in the order they are added; 0 or the exit status.
int load_sources(const OPTIONS &o, std::vector<SOURCE> *sources)
{
   if (o.example) {
      *sources = example_sources(o.example);
      return 0;
   }
   const bool from_stdin = o.sources == "-";
   const std::string name = from_stdin ? "<stdin>" : shown(o.sources);
   const SOURCES_LOADED loaded = !from_stdin     ? load_sources_file(o.sources, sources)
                                 : streams.closed[0] ? sources_unreadable(name, EBADF)
                                                    : load_sources_from(0, name, sources);
   if (loaded.result != SOURCES_LOADED::READ)
      return fail(loaded.result == SOURCES_LOADED::MISTAKE ? EXIT_MISTAKE : EXIT_IO, loaded.problem);
   if (sources->empty() && !o.quiet)
      std::fprintf(stderr, "%s: warning: %s has no sources: the picture is black\n", PROGRAM,
                   name.c_str());
   return 0;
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

// Renders and writes the image to standard output; 0 or the exit status.
int export_to_stdout(const GRADIENT_LIST &list, const EXPORT_SETTINGS &settings, PROGRESS_LINE &progress)
{
   if (streams.closed[1])
      return fail(EXIT_IO, std::string("standard output: cannot write: ") + std::strerror(EBADF));
   if (isatty(1))
      return fail(EXIT_MISTAKE, "standard output is a terminal: redirect it to a file or a program");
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
   if (!problem.empty())
      return fail(EXIT_IO, "standard output: cannot write: " + problem);
   return 0;
}

// Renders and writes the image to its file; 0 or the exit status.
int export_to_file(const GRADIENT_LIST &list, const EXPORT_SETTINGS &settings, const std::string &path,
                   PROGRESS_LINE &progress)
{
   const std::string problem = export_image_file(list, settings, path);
   progress.erase();
   if (!problem.empty())
      return fail(EXIT_IO, shown(path) + ": cannot write: " + problem);
   return 0;
}

int render(const OPTIONS &options)
{
   std::vector<SOURCE> sources;
   if (const int status = load_sources(options, &sources))
      return status;
   const std::string scaled = scale_sources(&sources, options.scale);
   if (!scaled.empty())
      return fail(EXIT_MISTAKE, "--scale: " + scaled);
   LIST_OWNER owner;
   if (const int status = fill_list(sources, &owner.list))
      return status;
   std::vector<SOURCE>().swap(sources);

   const bool to_stdout = options.output == "-";
   PROGRESS_LINE progress(!options.quiet, to_stdout ? "standard output" : shown(options.output));
   EXPORT_SETTINGS settings;
   settings.format = options.format;
   settings.width = options.width;
   settings.height = options.height;
   settings.compression = options.compression;
   settings.threads = options.threads;
   settings.depth = options.depth;
   if (options.depth == 16 || options.dither)
      settings.options = {GRADIENT_FINE, options.dither ? 1 : 0,
                          options.linear ? GRADIENT_LIGHT_LINEAR : GRADIENT_LIGHT_SRGB};
   settings.progress = [&progress](EXPORT_STEP step, std::uint64_t done, std::uint64_t total) {
      progress.update(step_name(step), done, total);
   };
   return to_stdout ? export_to_stdout(owner.list, settings, progress)
                    : export_to_file(owner.list, settings, options.output, progress);
}

} // namespace

int main(int argc, char **argv)
{
   streams = guard_standard_streams();
   if (argc < 2) {
      const char *first = std::strchr(HELP_TEXT, '\n');
      const char *second = first ? std::strchr(first + 1, '\n') : nullptr;
      std::fwrite(HELP_TEXT, 1, second ? std::size_t(second - HELP_TEXT + 1) : 0, stderr);
      std::fprintf(stderr, "Try '%s --help' for more.\n", PROGRAM);
      return EXIT_MISTAKE;
   }
   try {
      OPTIONS options;
      const unsigned processors = std::thread::hardware_concurrency();
      const std::string problem =
         parse_command_line(argc, argv, processors ? int(processors) : 1, &options);
      if (!problem.empty())
         return fail(EXIT_MISTAKE, problem + " (see " + PROGRAM + " --help)");
      if (options.action == OPTIONS::HELP)
         return write_text_to_stdout(HELP_TEXT);
      if (options.action == OPTIONS::VERSION)
         return write_text_to_stdout(std::string(PROGRAM) + " " + VELMORA_GRADIENT_VERSION_STRING + "\n");

      // Allegro without a display, for its BMP and TGA encoders. It sets signal
      // handlers of its own, which the program's then replace.
      if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
         return fail(EXIT_IO, std::string("cannot start Allegro: ") + allegro_error);
      install_signal_handlers();
      return render(options);
   } catch (const std::bad_alloc &) {
      return fail(EXIT_IO, NOT_ENOUGH_MEMORY);
   }
}
END_OF_MAIN()
