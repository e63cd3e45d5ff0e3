#include "engine/main/threat_toast.h"

#include "engine/main/engine_resources.h"
#include "engine/main/realtime_unfiled_rows.h"
#include "engine/main/scan_loop.h"
#include "engine/reports/report_clock.h"
#include "engine/reports/report_writer.h"
#include "libs/comkit/bstr.h"
#include "libs/comkit/com_ptr.h"

#include "CommonFuncs.h"

namespace veltrane::engine {
namespace {

// Opens the file's folder with the file selected, through the suite's
// shared functions.
void OpenFileLocation(const std::wstring& file) {
    comkit::ComPtr<_Common> common;
    if (FAILED(CoCreateInstance(CLSID_Common, nullptr, CLSCTX_INPROC_SERVER, IID__Common, common.PutVoid()))) return;
    comkit::Bstr program(L"explorer");
    comkit::Bstr parameters((L"/select, \"" + file + L"\"").c_str());
    comkit::Bstr verb(L"open");
    LONG result = 0;
    BSTR programSlot = program.Get();
    // The outcome shows on the screen (or does not); nothing to report to.
    static_cast<void>(common->RunProgram(&programSlot, parameters.Get(), SW_SHOWNORMAL, verb.Get(), 0, &result));
}

}  // namespace

void WriteRealtimeReport(Engine& engine, const std::wstring& name, const std::wstring& displayPath,
                         const std::wstring& actionText) {
    const SystemReportClock clock;
    EngineReportWriter writer(engine.State.InstallFolder, clock, engine.Resources.Language.Lookup(),
                              engine.Resources.Language.TypeTable());
    writer.WriteRealtimeReport(name, displayPath, actionText);
}

void ThreatToasts::Offer(windows::ToastDetection detection) {
    waiting_.push_back(std::move(detection));
    if (!toast_) OpenNext();
}

ThreatToasts::~ThreatToasts() {
    // An open toast goes with the engine; no next one follows it.
    endingTurns_ = true;
    toast_.reset();
}

void ThreatToasts::Closed() {
    if (endingTurns_) return;
    // Told from inside the toast's unload: the next turn comes from the loop.
    nextTurn_.Start(1, [this] {
        nextTurn_.Stop();
        toast_.reset();
        OpenNext();
    });
}

void ThreatToasts::OpenNext() {
    if (toast_ || waiting_.empty()) return;
    windows::ToastDetection detection = std::move(waiting_.front());
    waiting_.pop_front();
    Engine& engine = engine_;
    windows::ToastHost host;
    host.text = [&engine](const std::wstring& key) { return engine.Resources.Language.GetText(key); };
    host.displayPath = [&engine](const std::wstring& stored, bool inArchive) {
        return engine.Resources.DetectionFiles.GetDisplayPath(stored, inArchive);
    };
    host.act = [&engine](const std::wstring& file, int32_t action) {
        return static_cast<int32_t>(ApplyUserAction(engine, file, action));
    };
    host.record = [&engine](const std::wstring& name, int32_t archiveFlag, const std::wstring& path, int32_t action) {
        // A row that cannot be written is kept and tried again; the report
        // tells what was done and names the row as not in the list.
        static_cast<void>(engine.Queue.RecordToastAction(name, archiveFlag, path, action));
    };
    host.report = [&engine](const std::wstring& name, const std::wstring& display, const std::wstring& text) {
        WriteRealtimeReport(engine, name, display, text);
    };
    host.unfiledLine = [&engine](const std::wstring& name, int32_t archiveFlag, const std::wstring& path,
                                 const std::wstring& display) {
        return UnfiledLine(engine, name, archiveFlag, path, display);
    };
    host.openLocation = OpenFileLocation;
    host.closed = [this] { Closed(); };
    toast_ = std::make_unique<windows::FrmVDT>(std::move(host));
    // A toast that does not open has told Closed already: the next one follows.
    static_cast<void>(toast_->Open(detection));
}

}  // namespace veltrane::engine
