// Path rules that differ between Windows and POSIX. Every rule takes a PathStyle so
// that the Windows rules can be exercised on any host; callers pass kHostPathStyle.
//
// Windows: "\" separates (and "/" is accepted as one), drive letters and UNC roots,
// comparison is ordinal and ignores case by the system's upper-case table.
// POSIX: "/" separates and names compare byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Corvan::Platform {

enum class PathStyle : uint8_t { Windows, Posix };

#ifdef _WIN32
inline constexpr PathStyle kHostPathStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kHostPathStyle = PathStyle::Posix;
#endif

char16_t PathSeparator(PathStyle style);
bool IsPathSeparator(char16_t unit, PathStyle style);

// Ordinal comparison, ignoring case for Windows paths: <0, 0 or >0.
int ComparePaths(std::u16string_view a, std::u16string_view b, PathStyle style);
bool PathsEqual(std::u16string_view a, std::u16string_view b, PathStyle style);

// The case table that path hashes fold by: lower case for Windows, none for POSIX.
const char16_t* PathHashCaseTable(PathStyle style);

// `folder` + separator + `name`, without doubling a separator the folder ends with.
std::u16string JoinPath(std::u16string_view folder, std::u16string_view name, PathStyle style);

// The part after the last separator (the whole path when there is none).
std::u16string_view FileNameOf(std::u16string_view path, PathStyle style);
// The part before the last separator (empty when there is none).
std::u16string_view ParentOf(std::u16string_view path, PathStyle style);

// Whether `path` lies below `folder` (not `folder` itself): "C:\Data\a" is below
// "C:\Data" and "C:\", "C:\Database" is not below "C:\Data". False for an empty folder.
bool IsBelowFolder(std::u16string_view path, std::u16string_view folder, PathStyle style);

// `path` without its trailing separators, but never shorter than `minUnits` units
// (1 keeps a POSIX root, 3 a Windows drive root).
std::u16string_view TrimTrailingSeparators(std::u16string_view path, PathStyle style, size_t minUnits);

// The form of a Windows path handed to the file API: paths of 260 units or more gain
// the "\\?\" prefix ("\\?\UNC\" for a server share); shorter or already prefixed
// paths are returned unchanged.
std::u16string ToLongPath(std::u16string_view path);

// `path` made absolute against the current folder, with "." and ".." components and
// repeated separators resolved (by the host's rules; links are not followed).
std::u16string AbsolutePath(std::u16string_view path);

// "." and ".." components and repeated separators of an absolute path resolved by
// text alone.
std::u16string NormalizePath(std::u16string_view path, PathStyle style);

}  // namespace Corvan::Platform
