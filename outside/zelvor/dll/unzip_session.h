// One call of Wiz_SingleEntryUnzip: reads the directory, picks members,
// writes each into the target folder under a safe name, checks it, and hands
// its path to the service callback.
#pragma once

#include "outside/zelvor/core/member_extractor.h"
#include "outside/zelvor/core/zip_directory.h"
#include "outside/zelvor/zelvor_api.h"

#include <string>
#include <vector>

namespace veltrane::zelvor {

class UnzipSession {
public:
    UnzipSession(const DCL& options, USERFUNCTIONS* callbacks, const ZelvorLimits& limits,
                 std::vector<std::string> include, std::vector<std::string> exclude);
    int Run();

private:
    enum class Existing { Replace, Keep };

    void ExtractAll(const ByteSource& source, const ZipDirectory& directory);
    // False when the whole run must end (stop request, total cap).
    bool ExtractOne(MemberExtractor& extractor, const ZipEntry& entry, size_t index, const std::string& name);
    void List(const ZipDirectory& directory);
    Existing DecideExisting(const std::string& path, const ZipEntry& entry);
    bool CreateFolders(const std::string& relative, bool includingLast);
    void Note(int code);
    void Print(const std::string& text, int importance = 1);
    void Totals(const ZipEntry& entry);

    const DCL& options_;
    USERFUNCTIONS* callbacks_;
    ZelvorLimits limits_;
    std::vector<std::string> include_, exclude_;
    std::string folder_;  // the target folder without a trailing separator
    int result_ = ZELVOR_OK;
    bool stopped_ = false;
    bool replaceAll_ = false;
    bool replaceNone_ = false;
    size_t picked_ = 0;
    uint64_t totalWritten_ = 0;
    uint64_t totalCompressed_ = 0, totalUncompressed_ = 0;
};

}  // namespace veltrane::zelvor
