/*
 * Turns the engine's text, counter and byte messages into scan results, display updates and a
 * reply value. A hand-shake has three parts, one per message kind; after it, replies to progress
 * messages carry the shared control word, which is how a pause or stop reaches the engine. Results
 * are stored in the scan parameters even when no display is attached, and the attached window kind
 * decides which display calls are made.
 */
#include "app/core/interproc/engine_message_receiver.h"

#include "suite/protocol/engine_messages.h"
#include "suite/protocol/named_list.h"

#include <algorithm>
#include <cmath>

namespace veltrane::app {

using namespace veltrane::protocol;

// The negated comparisons also catch NaN, which fails every comparison, so the cast never sees a
// value outside the int32_t range. 1 byte of 3 gives 333.3 and so 333; 5 bytes of 4 give 1000; a
// total of 0 gives 0.
int32_t ProgressPermille(double doneBytes, double totalBytes) {
    if (!(totalBytes > 0) || !(doneBytes > 0)) return 0;
    const double permille = doneBytes / totalBytes * 1000.0;
    if (!(permille < 1000.0)) return 1000;  // also an infinite quotient
    return static_cast<int32_t>(std::nearbyint(permille));
}

// 989 is shown as 989, while 990 and 1000 both become 992.
int32_t ScanWindowBarValue(int32_t permille) { return permille >= 990 ? 992 : permille; }

void EngineMessageReceiver::SetScanCounts(int32_t filesScanned, int32_t threats) {
    params_.ObjectsScanned = filesScanned;
    params_.ThreatsDetected = threats;
    if (display_) display_->SetScanCountCaptions(std::to_wstring(filesScanned), std::to_wstring(threats));
}

// If the engine reports 2 threats after 3 threat messages, 3 is stored. The captions are updated
// only for the main window; for the scan window the counts are just kept.
void EngineMessageReceiver::TakeCounts(int32_t filesScanned, int32_t threats) {
    threats = std::max(threats, state_.threatMessages);
    if (window_ == Window::Main) {
        SetScanCounts(filesScanned, threats);
    } else {
        params_.ObjectsScanned = filesScanned;
        params_.ThreatsDetected = threats;
    }
}

void EngineMessageReceiver::NotifyThreat() {
    if (display_) display_->SetThreatDetected();
    if (playSound_) playSound_(L"__detected.wav");
}

EngineMessageReceiver::Result EngineMessageReceiver::OnText(int32_t code, std::wstring_view text,
                                                            const EarlyReply& early) {
    // Leaves before any state changes, so the last text stays in msgText.
    if (text.empty()) return {false, 1};
    state_.msgText.assign(text.substr(0, std::min<size_t>(text.size(), kMaxTextChars)));
    const bool mainWindow = window_ == Window::Main;
    switch (code) {
        // With 2 threats counted so far, a third threat message raises the count to 3 at once. If
        // the counters already said 5, the third message leaves it at 5.
        case kTextThreatDetected:
            // Counted at once: an engine ended before its next counters
            // still told of this detection.
            if (++state_.threatMessages > params_.ThreatsDetected)
                TakeCounts(params_.ObjectsScanned, params_.ThreatsDetected);
            NotifyThreat();
            return {false, 1};
        case kTextScanFinished:
            // The engine is answered first, so it need not wait for the display calls below.
            if (early) early(kEngineAck);
            // The scan is finished whatever screen shows now; only the screen
            // update waits for the scanning screen.
            params_.ScanState = kScanFinished;
            if (mainWindow && display_) {
                display_->SetScanningObject(state_.msgText);
                if (display_->ActiveFrame() == kScanningScreen) display_->SetScanDone();
            }
            return {true, kEngineAck};
        case kTextNotScanned:
        case kTextNotStored:
        case kTextNotStoredList: {
            // Named in the report; shown like the current object meanwhile.
            // A detection not written was scanned: it is named on its own.
            if (code == kTextNotScanned) {
                params_.NotScannedObjects.push_back(state_.msgText);
            } else {
                // A list that does not unpack still names something: as it came.
                auto named = code == kTextNotStoredList ? UnpackNamedList(state_.msgText) : std::nullopt;
                if (!named) named.emplace(1, state_.msgText);
                for (std::wstring& detection : *named) params_.NotStoredDetections.push_back(std::move(detection));
                params_.DetectionsNotStored += static_cast<int32_t>(named->size());
                state_.msgText = params_.NotStoredDetections.back();
            }
            // Read once, so the early reply and the returned one agree even if the control word
            // changes during the display call.
            const int32_t reply = state_.scanControlWord;
            if (early) early(reply);
            if (mainWindow && display_) display_->SetScanningObject(state_.msgText);
            return {true, reply};
        }
        case kTextHandshake:
            state_.handshakeText = true;
            return {true, kEngineAck};
        default: {
            const int32_t reply = state_.scanControlWord;
            if (early) early(reply);
            if (mainWindow && display_) display_->SetScanningObject(state_.msgText);
            return {true, reply};
        }
    }
}

EngineMessageReceiver::Result EngineMessageReceiver::OnCounters(int32_t filesScanned, int32_t threats) {
    // Only the pair -1, -1 is the hand-shake; it must be caught here or it would be stored as
    // counts.
    if (filesScanned == -1 && threats == -1) {
        state_.handshakeCounters = true;
        return {true, kEngineAck};
    }
    TakeCounts(filesScanned, threats);
    return {true, state_.scanControlWord};
}

EngineMessageReceiver::Result EngineMessageReceiver::OnBytes(uint32_t low, uint32_t high, const EarlyReply& early) {
    const double bytes = JoinByteCount(low, high);
    // The first byte message after the hand-shake flag is cleared gives the total, each later one
    // the bytes done so far. A total of 2,000,000 followed by 500,000 gives 250 per mille. The
    // flag must therefore be cleared before a new scan, or its total would be taken as progress.
    if (!state_.handshakeBytes) {
        state_.scanTotalBytes = bytes;
        state_.handshakeBytes = true;
        if (window_ == Window::ScanWindow) {
            if (early) early(kEngineAck);
            if (display_) display_->ShowProgressBar(0, 1000, 0);
        }
        return {true, kEngineAck};
    }
    state_.scanDoneBytes = bytes;
    state_.scanProgressPermille = ProgressPermille(state_.scanDoneBytes, state_.scanTotalBytes);
    if (window_ == Window::ScanWindow && display_)
        display_->SetProgressValue(ScanWindowBarValue(state_.scanProgressPermille));
    return {true, state_.scanControlWord};
}

}  // namespace veltrane::app
