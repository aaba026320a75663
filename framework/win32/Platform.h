// What differs by platform in building paths: Windows.
#pragma once

// The separator used wherever a full path is built from a directory and a name.
constexpr char kPathSeparator = '\\';
