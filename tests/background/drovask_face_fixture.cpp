/*
 * Runs the background form inside the test process, on private folders and on settings kept in
 * maps, and gives the tests ways to drive it and see what it drew and started. The suite's COM
 * apartment and window libraries come first, then SetUp fills the folder and the default values,
 * and LoadForm builds the form from them. A test therefore changes switches and timings before
 * LoadForm, while values in the settings map can also change later, as the form's callbacks read
 * that same map. TearDown lets a running updater end before the form is destroyed.
 */
#include "tests/background/drovask_face_fixture.h"

#include "background/program/settings_registry.h"
#include "suite/siteblock/site_block.h"
#include "outside/dbaccess/connection.h"
#include "outside/dbaccess/schema.h"
#include "tests/support/program_folder.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace veltrane::testing {
namespace {

constexpr UINT kHourMs = 3600 * 1000;

std::wstring ReadUtf16File(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The bytes are taken as UTF-16 just as they lie in the file, which needs the binary mode
    // above. An odd last byte is dropped: five bytes give two characters.
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

}  // namespace

// Counts the pixels in which at least one of the three colour bytes is off by more than the
// tolerance. With colour 0x102030 and tolerance 8, 0x102038 still matches and 0x102039 counts. The
// top byte is ignored.
int CountDiffering(const WindowPixels& pixels, const RECT& area, uint32_t colour, int tolerance) {
    int count = 0;
    // The area is cut to the picture, so it may reach past the edges, and one wholly outside
    // counts 0.
    for (int y = std::max<LONG>(area.top, 0); y < std::min<LONG>(area.bottom, pixels.height()); ++y) {
        for (int x = std::max<LONG>(area.left, 0); x < std::min<LONG>(area.right, pixels.width()); ++x) {
            const uint32_t pixel = pixels.At(x, y);
            for (int shift : {0, 8, 16}) {
                if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF)) >
                    tolerance) {
                    ++count;
                    // Leaves only the loop over the colour bytes, so a pixel that differs in
                    // several of them counts once.
                    break;
                }
            }
        }
    }
    return count;
}

SIZE ScreenSize() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

void DrovaskFaceTest::SetUpTestSuite() {
    apartment_ = std::make_unique<ComApartment>();
    libraries_ = std::make_unique<WindowLibraries>();
}

void DrovaskFaceTest::TearDownTestSuite() {
    // Released in reverse order, while the COM apartment they were created in still exists.
    libraries_.reset();
    apartment_.reset();
}

void DrovaskFaceTest::SetUp() {
    ASSERT_HRESULT_SUCCEEDED(libraries_->registration());
    const std::filesystem::path folder = programFolder();
    std::filesystem::create_directories(folder);
    // One stub program stands under both names, so a start by the form never runs the real updater
    // or main program.
    for (const wchar_t* name : {L"Update.exe", L"Veltrane.exe"})
        std::filesystem::copy_file(TestProgramsFolder() / "background_stub_program.exe", folder / name);
    std::filesystem::copy(StagedProgramFolder() / "Locales", folder / "Locales",
                          std::filesystem::copy_options::recursive);
    auto threats = db::Connection::Create(folder / db::schema::kThreatFile, db::schema::kThreatPassword,
                                          db::JournalMode::Rollback);
    ASSERT_TRUE(threats && threats->ExecuteScript(db::schema::kThreatTables));
    // An hour is far longer than a test, so these timers do not fire by themselves and a test
    // decides through Tick when their work is done.
    timings_.engineCheckMs = timings_.settingsWatchMs = timings_.autoLaunchMs = timings_.schedulerMs = kHourMs;
    (*settings_)[L"ParentalControl"] = 0;
    (*settings_)[L"RTProtection"] = 0;
    (*settings_)[L"AdBlocker"] = 0;
    (*settings_)[L"Language"] = 1;
    (*config_)[L"DATABASE_VERSION"] = L"12";
}

void DrovaskFaceTest::TearDown() {
    if (form_) {
        WaitForUpdaterEnd();
        form_.reset();
    }
    std::filesystem::remove(programFolder() / "Update.hold");
}

void DrovaskFaceTest::LoadForm() {
    background::BackgroundFormOptions options;
    options.programFolder = programFolder().wstring();
    options.windowsFolder = windows_.wpath();
    // No drive bit is set, so the form sees no drives.
    options.drives = [] { return background::DriveMask{0}; };
    options.readSetting = SettingTableReader(settings_);
    // The lambda holds its own copy of the shared pointer, so what the form writes lands in the
    // map that readSetting reads.
    options.writeSetting = [values = settings_](const wchar_t* name, int32_t value) {
        (*values)[name] = value;
        return true;
    };
    options.readUpdateStatus = SettingTableReader(updateValues_);
    options.getConfig = [values = config_](const std::wstring& id) {
        const auto found = values->find(id);
        return found == values->end() ? std::wstring() : found->second;
    };
    // Reader and writer are replaced together; with only one of them on the registry the form
    // would not read back what it wrote.
    if (realSettings_) {
        options.readSetting = background::RegistrySettingReader();
        options.writeSetting = background::RegistrySettingWriter();
    }
    options.resources = siteblock::LoadProgramResource;
    options.flushCache = [] {};
    options.timings = timings_;
    if (!realTray_) {
        options.trayNotify = [calls = shellCalls_](DWORD action, NOTIFYICONDATAA& record) {
            // The fields are copied out because the record is only lent for the call. TRUE tells
            // the form that the shell took it.
            calls->push_back({action, record.hWnd, record.uID, record.uFlags, record.uCallbackMessage, record.hIcon,
                              record.szTip});
            return TRUE;
        };
    }
    // Read at each call, so a test can change taskbar_ after loading. The form must not outlive
    // the fixture, which TearDown sees to.
    options.taskbar = [this] { return taskbar_; };
    options.quitOnDestroy = false;
    form_ = std::make_unique<background::BackgroundForm>(std::move(options));
    // A failure returns from LoadForm only. The form is already stored by then, so TearDown still
    // destroys it.
    ASSERT_TRUE(form_->Load());
}

// SendMessageW returns after the window has handled the message, so a test can check the effect at
// once.
void DrovaskFaceTest::Tick(UINT_PTR timer) { SendMessageW(form_->window(), WM_TIMER, timer, 0); }

std::vector<std::wstring> DrovaskFaceTest::Starts(const std::wstring& name) const {
    std::vector<std::wstring> lines;
    const std::wstring prefix = name + L"-";
    // The directory gives its entries in no promised order, so the lines need not be in the order
    // of the starts.
    for (const auto& entry : std::filesystem::directory_iterator(programFolder())) {
        const std::wstring file = entry.path().filename().wstring();
        if (file.rfind(prefix, 0) == 0 && entry.path().extension() == L".started")
            lines.push_back(ReadUtf16File(entry.path()));
    }
    return lines;
}

int DrovaskFaceTest::CountStarts(const std::wstring& name, const std::wstring& argument) const {
    int count = 0;
    // Adds one for each start whose line contains the argument anywhere, however often it occurs
    // there.
    for (const std::wstring& line : Starts(name)) count += line.find(argument) != std::wstring::npos;
    return count;
}

// Messages keep running meanwhile, so the form can notice the end. Without a form the answer is
// true at once; after 20 seconds it is false if the updater still runs.
bool DrovaskFaceTest::WaitForUpdaterEnd() {
    return WaitWhilePumping([this] { return !form_ || !form_->updateProc().Running(); }, 20000);
}

}  // namespace veltrane::testing
