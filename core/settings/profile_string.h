// Stand-ins for the Windows initialization-file functions, over a file of the
// same layout: "[section]" lines, each followed by its "key=value" lines.
// Bytes only (CP932 in this program). Lines are written with CR LF ends; a
// file with LF or CR ends reads the same (see core/ini_lines.h). Section and key names match without
// regard to the case of their ASCII letters, and blanks around a name do not
// count. A value is every byte after the first "=" of its line, as it stands:
// the store's values may begin or end with the blanks of a padded name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/platform/file_error.h"
#include "core/platform/file_store.h"

namespace mirn {

// Values are read into a 256-byte buffer: at most 255 bytes of a value are
// seen.
inline constexpr std::size_t kProfileValueMax = 255;

// Sets *returned to the value of `key` in the first section named `section`
// of `file_name`, or to `default_value` when the file, the section or the
// key is missing (or the file cannot be read, or is no regular file); either
// is cut to 255 bytes.
// Returns the number of bytes in *returned.
std::size_t GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view default_value, std::string* returned,
                                    const std::string& file_name,
                                    FileStore& files = SystemFileStore());

// Sets `key` of `section` to `value`, keeping every other line of the file
// as it was. A missing key is added after the last line of its section that
// is not blank, a missing section at the end of the file, and a missing file
// is created with the section. The file is saved as every settings file is
// (core/settings_file.h): the previous one kept as file_name + ".bak", the
// new one written beside it and renamed over it, so a failure leaves the
// file as it was. A value or name holding a line break cannot be stored
// (EINVAL); a file that exists but cannot be read, or is no regular file, is
// not replaced. Returns ok(), or why the file was not changed.
// The bytes of an initialization file `bytes` with `key` of `section` set to
// `value` by the rules of WritePrivateProfileString; every other line as it
// was. REQUIRES: no line break in section, key or value.
std::string SetIniKey(std::string_view bytes, std::string_view section, std::string_view key,
                      std::string_view value);

FileError WritePrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view value, const std::string& file_name,
                                    FileStore& files = SystemFileStore());

}  // namespace mirn
