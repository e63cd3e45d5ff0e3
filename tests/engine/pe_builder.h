// A minimal Windows program file for scan tests: DOS header, PE header and
// one executable section whose raw data the test chooses.
#pragma once

#include <cstdint>
#include <string>

namespace veltrane::testing {

// sectionData is padded with zeros to a multiple of 512 bytes; the section's
// raw size is that padded size.
std::string BuildPeFile(const std::string& sectionData);
// A program of fileSize bytes (zeros after its headers) whose section table
// lists `sections` executable sections that each cover almost the whole
// file, every one a byte shorter than the one before it.
std::string BuildOverlappingPeFile(size_t fileSize, int sections);
// The bytes a scan hashes for that file's section.
std::string PaddedSection(const std::string& sectionData);
// MD5 of the bytes as 32 lower-case hexadecimal digits (CryptoAPI).
std::string Md5Hex(const std::string& bytes);

}  // namespace veltrane::testing
