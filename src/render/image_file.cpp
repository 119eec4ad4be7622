/*
 * Encodes a bitmap into a uniquely named file in the target's directory, then renames it onto the
 * target. write_image() drives the rest: the lower-cased extension chooses the encoder, and the
 * encoders hand back an empty string for success or a message. A message skips the rename and
 * leads to the temporary file's removal.
 */
#include "image_file.h"

#include <allegro.h>
#include <png.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The directory part of a path, "." for a bare file name.
std::string directory_of(const std::string &path)
{
   const std::string::size_type slash = path.rfind('/');
   if (slash == std::string::npos)
      return ".";
   // A slash at index 0 is the root itself, where substr(0, 0) would give an empty directory.
   return slash == 0 ? "/" : path.substr(0, slash);
}

std::string write_png(BITMAP *bitmap, const char *path)
{
   std::vector<unsigned char> rgb;
   // The cast comes first so that the product is computed in size_t rather than int.
   rgb.reserve(std::size_t(bitmap->w) * bitmap->h * 3);
   for (int y = 0; y < bitmap->h; y++)
      for (int x = 0; x < bitmap->w; x++) {
         const int c = getpixel(bitmap, x, y);
         rgb.push_back(static_cast<unsigned char>(getr32(c)));
         rgb.push_back(static_cast<unsigned char>(getg32(c)));
         rgb.push_back(static_cast<unsigned char>(getb32(c)));
      }
   png_image image;
   std::memset(&image, 0, sizeof image);
   image.version = PNG_IMAGE_VERSION;
   image.width = bitmap->w;
   image.height = bitmap->h;
   image.format = PNG_FORMAT_RGB;
   // A row stride of 0 tells libpng that the rows are packed without padding, as the loop above
   // lays them out, top row first.
   if (!png_image_write_to_file(&image, path, 0, rgb.data(), 0, nullptr))
      return image.message[0] ? image.message : "libpng could not write it";
   return "";
}

std::string write_with_allegro(BITMAP *bitmap, const char *path)
{
   if (save_bitmap(path, bitmap, nullptr) != 0)
      return errno ? std::strerror(errno) : "Allegro could not write it";
   return "";
}

// Gives a new file the permissions any new file would get here (mkstemp makes
// it readable by its owner only).
void give_usual_permissions(const char *path)
{
   // umask() can only be read by setting it, hence the second call to restore it. A mask of 022
   // gives 0666 & ~022 = 0644.
   const mode_t mask = umask(0);
   umask(mask);
   chmod(path, 0666 & ~mask);
}

} // namespace

std::string file_extension(const std::string &path)
{
   const std::string::size_type dot = path.rfind('.'), slash = path.rfind('/');
   // A dot before the last slash belongs to a directory: "a.b/c" has no extension.
   if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
      return "";
   std::string ext = path.substr(dot + 1);
   std::transform(ext.begin(), ext.end(), ext.begin(),
                  [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
   return ext;
}

bool image_extension_known(const std::string &extension)
{
   return extension == "png" || extension == "bmp" || extension == "tga";
}

std::string write_image(BITMAP *bitmap, const std::string &path)
{
   const std::string extension = file_extension(path);
   // Allegro picks the format by the extension, so the temporary name keeps it.
   std::string temporary = directory_of(path) + "/.velmora-render-XXXXXX." + extension;
   // mkstemps() fills in the X's in place and needs the suffix length, dot included: 4 for ".png".
   const int fd = mkstemps(temporary.data(), int(extension.size()) + 1);
   if (fd < 0)
      return std::strerror(errno);
   close(fd);

   // Cleared so that write_with_allegro() does not report a stale error left by an earlier call.
   errno = 0;
   std::string problem = extension == "png" ? write_png(bitmap, temporary.c_str())
                                            : write_with_allegro(bitmap, temporary.c_str());
   if (problem.empty()) {
      give_usual_permissions(temporary.c_str());
      if (std::rename(temporary.c_str(), path.c_str()) != 0)
         problem = std::strerror(errno);
   }
   if (!problem.empty())
      std::remove(temporary.c_str());
   return problem;
}
