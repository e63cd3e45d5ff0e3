// The window structures that start-up hands to the skinned window host of
// the main window and of each secondary window, in the order the hosts are
// created. Sizes are pixels; -1 is True.
#pragma once

#include <array>
#include <cstdint>

namespace veltrane::app {

enum class FormHost { Main, ActionPop, Intro, Msg, AdvScan, About, Lang, PrioExec, Rtp };

struct WindowStruct {
    FormHost host;
    int32_t rClass;
    int32_t rFrmW, rFrmH;  // rMinW and rMinH are the same
    int32_t rCapH;
    int32_t rLeftPane;
    int32_t rFixedW;
    int32_t rTaskVisible;
    int32_t rMove;
    int32_t rCapColor = 0;
    int32_t rShadowR = 4, rShadowG = 32, rShadowB = 68;
};

inline constexpr int32_t kTrue = -1;

// The main window first, then the eight secondary hosts in creation order.
inline std::array<WindowStruct, 9> FormHostStructs(int32_t windowWidth, int32_t windowHeight) {
    return {{
        {FormHost::Main, 1, windowWidth, windowHeight, 60, 0, 0, kTrue, 1},
        {FormHost::ActionPop, 0, 450, 300, 60, 0, kTrue, 0, 1},
        {FormHost::Intro, 0, 640, 360, 60, 0, kTrue, 0, 1},
        {FormHost::Msg, 0, 450, 300, 60, 0, kTrue, 0, 1},
        {FormHost::AdvScan, 0, windowWidth - 40, windowHeight - 40, 60, 0, kTrue, 0, 1},
        {FormHost::About, 0, windowWidth - 40, windowHeight - 40, 60, 0, kTrue, 0, 1},
        {FormHost::Lang, 0, 350, 300, 60, 0, kTrue, 0, 1},
        {FormHost::PrioExec, 0, 600, 400, 60, 0, kTrue, 0, 1},
        {FormHost::Rtp, 1, 450, 280, 0, 0, kTrue, 0, 2},
    }};
}

}  // namespace veltrane::app
