// What the engine opens at start-up and releases at shut-down, beside its
// state record: databases, byte patterns, the file layer, the hasher, the
// file actions, the archive libraries and the language texts.
#pragma once

#include "outside/rundak/caller/rundak_library.h"
#include "engine/archive/work_folder.h"
#include "outside/zelvor/caller/zelvor_library.h"
#include "engine/database/dbase.h"
#include "engine/detection/byte_pattern_matcher.h"
#include "engine/detection/scan_file.h"
#include "engine/detection/section_hasher.h"
#include "engine/language/engine_language.h"
#include "engine/main/engine_state.h"
#include "engine/main/threat_queue.h"
#include "engine/main/walker.h"
#include "engine/reports/report_text.h"
#include "outside/fileactions/file_actions.h"

#include <memory>
#include <optional>

namespace veltrane::engine {

struct EngineResources {
    DBase SignatureDb;
    DBase ThreatDb;
    std::unique_ptr<BytePatternMatcher> Patterns;
    ScanFileAccess FileAccess;
    SectionHasher Hasher;
    // One instance checks and files detection paths, the other acts on files.
    FileActions DetectionFiles;
    FileActions ActionFiles;
    std::optional<zelvor::ZelvorLibrary> Zelvor;
    std::optional<archive::RundakLibrary> Rundak;
    archive::OwnWorkFolder WorkFolder;  // this engine's folder for archive members
    EngineLanguage Language;
    DetectionList ReportBlocks;  // the detections of a single-path scan
    std::unique_ptr<Walker> Walk;
};

// One engine process: its state and what it holds open.
struct Engine {
    Engine() : Queue(State, Resources.ThreatDb) {}
    EngineState State;
    EngineResources Resources;
    ThreatQueue Queue;
};

}  // namespace veltrane::engine
