// The commands of FrmPops' two menus over the main window's list: go to a
// detection's or a process's location, quarantine or remove one detected
// file, open the false-positive report page, and end one process, a process
// tree, or every process of an image name or image path.
//
// What was wrong before and is kept right here:
// - a tree is the selected process and its descendants (parent ids from a
//   fresh snapshot, checked against creation times), not every process
//   that shares its parent;
// - an id is ended only while it still runs the image its row shows (the
//   list may be minutes old and ids are reused);
// - quarantine and remove count a row done only when the file really went;
//   otherwise the row stays pending and the user is told;
// - the main window is disabled while several processes are ended and
//   enabled again on every way out.
#pragma once

#include "app/core/shared/message_box_params.h"
#include "app/core/threats/threat_actions.h"
#include "app/mainwindow/frm_pops.h"
#include "outside/fileactions/file_actions.h"

#include <cstdint>
#include <functional>
#include <string>

namespace veltrane::app {

class MainList;
class MainListForm;

struct PopCommandServices {
    // Piece i of a language key's text ("<#>"-separated), and a whole text.
    std::function<std::wstring(const std::wstring& key, int32_t piece)> textPart;
    std::function<std::wstring(const std::wstring& key)> text;
    // The message box through the dimming overlay (PendingDialog 0); the answer.
    std::function<int32_t(const MessageBoxParams& message)> showMessage;
    // Common.RunProgram(file, parameters, 1, "open", 0) and ModShared.ShellOpen.
    std::function<void(const std::wstring& file, const std::wstring& parameters)> runProgram;
    std::function<void(const std::wstring& address)> shellOpen;
    // Pending window messages processed once, and the short pause after a
    // kill (the program's pump and 100 ms by default).
    std::function<void()> pumpMessages;
    std::function<void()> pauseAfterKill;
};

// The process kinds of command that end several processes.
enum class TerminateScope { Tree, ImageName, ImagePath };

class PopCommands {
public:
    // Binds the ten entries of the form's menus to the commands. Everything
    // is borrowed and must outlive this object.
    PopCommands(MainList& list, MainListForm& form, FrmPops& pops, ThreatActions* threats,
                PopCommandServices services);

    void GotoDetectionLocation();
    void GotoProcessLocation();
    void ActOnDetection(bool remove);
    void OpenFalsePositivePage();
    void TerminateProcess();
    void TerminateSeveral(TerminateScope scope);

    // The answer of a message with a key's title and text.
    int32_t Message(const wchar_t* key, const wchar_t* button1, const wchar_t* button2, uint32_t colour);

private:
    void Pump();
    void Pause();

    MainList& list_;
    MainListForm& form_;
    ThreatActions* threats_;
    PopCommandServices services_;
    FileActions files_;
};

// The false-positive page of the site for a help directory ("en", "de").
std::wstring FalsePositivePage(const std::wstring& helpDirectory);

}  // namespace veltrane::app
