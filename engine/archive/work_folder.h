// The engine's archive work folder: members are unpacked into it, scanned
// and deleted. It is emptied when the engine starts and when it ends, and
// after each archive, so that unpacked members never outlive a killed engine.
#pragma once

#include <string>

namespace veltrane::archive {

// Removes everything inside the folder (files of any attributes, subfolders)
// and keeps the folder itself. Links inside are removed, never followed.
// True when the folder is empty afterwards; a missing folder counts as empty.
bool EmptyWorkFolder(const std::wstring& folder);

// Creates the folder (and its parents) when missing, then empties it.
bool PrepareWorkFolder(const std::wstring& folder);

// Deletes one unpacked member: attributes set to normal first; errors ignored.
void DeleteWorkFile(const std::wstring& path);

}  // namespace veltrane::archive
