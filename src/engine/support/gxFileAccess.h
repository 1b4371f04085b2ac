#pragma once
// How the engine core reads files. The file utilities install their own readers here when
// they come up (search paths, resolution directories, property lists); until then a file
// name is a path of the file system and property lists cannot be read.

namespace gx {

class GXDictionary;

// Reads a whole file: a new[] block the caller frees with delete[] (no terminator) and its
// size, or null with size 0 when the file cannot be read.
using FileDataReader = unsigned char* (*)(const char* fileName, const char* mode, unsigned long* size);
// Reads a property-list file into a new dictionary that the caller owns, or null.
using PlistDictionaryReader = GXDictionary* (*)(const char* path);

// Null restores the built-in reader.
void setFileDataReader(FileDataReader reader);
void setPlistDictionaryReader(PlistDictionaryReader reader);

unsigned char* readFileData(const char* fileName, const char* mode, unsigned long* size);
GXDictionary* readPlistDictionary(const char* path);

// The built-in reader: regular files only, the name taken as a path.
unsigned char* readRegularFile(const char* path, const char* mode, unsigned long* size);

}  // namespace gx
