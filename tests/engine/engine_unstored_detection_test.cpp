// A detection whose row the threat database refuses (another program holds
// its write lock, the disk is full; a test fault refuses it here), with the
// real engine: its row is written when a later try succeeds; one still
// refused when the scan ends is named to the window, with its threat, and in
// a single-path scan's report. The threat count the window gets stays the
// number of detections.
#include "tests/engine/engine_fixture.h"
#include "tests/receiver/detection_rows.h"

#include <set>
#include <string>
#include <vector>

using namespace veltrane;
using namespace veltrane::testing;

namespace {

// The industry's standard test file, assembled so this source is not one.
std::string TestFileBytes() {
    return std::string("X5O!P%@AP[4\\PZX54(P^)7CC)7}$") + "EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";
}

class EngineUnstoredDetection : public EngineProcessTest {
protected:
    void SetUp() override {
        ClearDetectionRows(program_.path(), L"AVSCAN");
        ClearDetectionRows(program_.path(), L"MALQUEUE");
    }

    static std::vector<std::wstring> Texts(const EngineReceiver& receiver, int32_t code) {
        std::vector<std::wstring> texts;
        for (const auto& e : receiver.events())
            if (e.kind == EngineEvent::Text && e.code == code) texts.push_back(e.text);
        return texts;
    }
};

struct RefusalCase {
    const char* name;
    const wchar_t* fault;  // refuses the rows of the second file
    bool singlePath;       // the context menu's scan: the threat queue and the engine's report
    int language;          // 1 English, 2 German
    const wchar_t* label;  // what names a detection still not written, empty when it was written
};

const RefusalCase kRefusalCases[] = {
    {"refused for good", L"threat-row-refuse", false, 1,
     L"Threat found, but not added to the list (its result could not be written):"},
    {"refused for good, in German", L"threat-row-refuse", false, 2,
     L"Bedrohung gefunden, aber nicht in die Liste aufgenommen (ihr Ergebnis konnte nicht gespeichert werden):"},
    {"refused for good, a single path", L"threat-row-refuse", true, 1,
     L"Threat found, but not added to the list (its result could not be written):"},
    {"refused once, written when tried again", L"threat-row-refuse-once", false, 1, L""},
};

TEST_F(EngineUnstoredDetection, EveryDetectionIsFiledOrNamed) {
    for (const RefusalCase& c : kRefusalCases) {
        SCOPED_TRACE(c.name);
        ClearDetectionRows(program_.path(), L"AVSCAN");
        ClearDetectionRows(program_.path(), L"MALQUEUE");
        settings_.SetDword(L"Language", static_cast<DWORD>(c.language));
        TempFolder data;
        const auto filed = data.WriteFile(L"first.com", TestFileBytes());
        const auto refused = data.WriteFile(L"second.com", TestFileBytes());
        data.WriteFile(L"clean.txt", "nothing here");
        const FaultPoint fault((std::wstring(c.fault) + L":" + refused.wstring()).c_str());

        ScanRequest request = FolderRequest(data.path());
        if (c.singlePath) request.Extensions = "RTP";  // as the main program asks for one path
        const wchar_t* table = c.singlePath ? L"MALQUEUE" : L"AVSCAN";
        EngineReceiver receiver;
        ASSERT_TRUE(receiver.WriteRequest(request));
        ASSERT_TRUE(receiver.RunEngine(engine(), 60000));
        EXPECT_TRUE(receiver.finished());

        // The window counts both detections, whatever was written.
        EXPECT_EQ(receiver.CountTexts(protocol::kTextThreatDetected), 2);
        EXPECT_EQ(receiver.LastCounters(), std::make_pair(3, 2));
        EXPECT_TRUE(Texts(receiver, protocol::kTextNotScanned).empty());
        const std::vector<std::wstring> notStored = Texts(receiver, protocol::kTextNotStored);
        if (*c.label == L'\0') {
            EXPECT_EQ(FiledPaths(table), (std::set<std::wstring>{filed.wstring(), refused.wstring()}));
            EXPECT_TRUE(notStored.empty());
            continue;
        }
        const auto rows = ReadDetectionRows(program_.path(), table);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].path, filed.wstring());
        // The one not written: named with its threat, after the label.
        const std::wstring object = refused.wstring() + L" (" + rows[0].name + L")";
        EXPECT_EQ(notStored, std::vector<std::wstring>{std::wstring(c.label) + L" " + object});
        if (c.singlePath) {
            const std::string report = SinglePathReportText();
            const std::string line = "Threat found, but not added to the list (its result could not be written): " +
                                     std::string(object.begin(), object.end());
            EXPECT_NE(report.find(line), std::string::npos) << report;
        }
    }
}

}  // namespace
