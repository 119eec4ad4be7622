#include "files/sources_file.h"

#include "files/safe_file.h"
#include "sources/sources_writer.h"

namespace velmora {

std::string write_sources_file(const std::string &path, const std::vector<SOURCE> &sources,
                               const CANVAS_SIZE &size)
{
   const std::string text = sources_text(sources, size);
   SAFE_FILE file;
   std::string problem = file.open(path);
   if (!problem.empty())
      return problem;
   file.sink().write(text.data(), text.size());
   return file.commit(); // reports a failed write too, and then removes the temporary file
}

} // namespace velmora
