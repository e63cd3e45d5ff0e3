// Feeds the receiver any sequence of engine messages: another process
// chooses every code, count, byte count and text.
#include "app/core/interproc/engine_message_receiver.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Stands in for a window and checks what the receiver sends to it. ActiveFrame names the scanning
// screen, so a final text in main window mode also takes the SetScanDone path.
class NullDisplay : public veltrane::app::ScanDisplay {
public:
    void SetScanningObject(const std::wstring& text) override { last = text.size(); }
    void SetScanDone() override {}
    void SetThreatDetected() override {}
    void SetScanCountCaptions(const std::wstring&, const std::wstring&) override {}
    int32_t ActiveFrame() const override { return veltrane::app::kScanningScreen; }
    void ShowProgressBar(int32_t, int32_t, int32_t) override {}
    void SetProgressValue(int32_t value) override {
        if (value < 0 || value > 1000) __builtin_trap();
    }
    size_t last = 0;
};

}  // namespace

// Each message uses up to nine bytes: one for the kind and four for each of two numbers.
// Parameters and state are new for every input, so a result depends on that input alone.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace veltrane::app;
    ScanParams params;
    ReceiverState state;
    NullDisplay display;
    EngineMessageReceiver receiver(params, state);
    // An odd input size tests the main window, an even one the scan window.
    receiver.Attach(size % 2 ? EngineMessageReceiver::Window::Main : EngineMessageReceiver::Window::ScanWindow,
                    &display);
    const auto early = [](int32_t) {};
    size_t at = 0;
    auto take32 = [&]() {
        uint32_t v = 0;
        // Near the end of the input fewer than four bytes may be left; the missing ones stay zero,
        // and at never passes size.
        const size_t n = size - at < 4 ? size - at : 4;
        std::memcpy(&v, data + at, n);
        at += n;
        return v;
    };
    while (at < size) {
        const uint8_t kind = data[at++];
        const uint32_t a = take32(), b = take32();
        switch (kind % 3) {
            case 0: {
                // Lengths run from 0 to 8999, so both the empty text and the cut at 8192
                // characters are reached.
                const size_t length = b % 9000;
                std::wstring text(length, static_cast<wchar_t>(L'a' + a % 26));
                receiver.OnText(static_cast<int32_t>(a), text, early);
                break;
            }
            case 1: receiver.OnCounters(static_cast<int32_t>(a), static_cast<int32_t>(b)); break;
            default: receiver.OnBytes(a, b, early); break;
        }
        if (state.scanProgressPermille < 0 || state.scanProgressPermille > 1000) __builtin_trap();
        if (state.msgText.size() > 8192) __builtin_trap();
    }
    return 0;
}
