// A picture as a bench file writes it: "WxH:" then runs "BBGGRR" or "-" (not
// drawn), each followed by "*N" when it repeats, separated by commas.
#pragma once

#include "platform/Graphics.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace document {

// Pixels row after row; drawn null means every pixel is drawn.
std::string EncodeRuns(int width, int height, const TColor* pixels, const unsigned char* drawn);

// The pictures of the last save, as quoted JSON texts, each encoded again
// only when its pixels changed: between two autosaves of a pour most of the
// bench stands still, and encoding was most of an autosave.
class TPictureTexts {
public:
    // The picture's text; key names the picture between saves (an item's
    // surface, its buffer). The pixels decide: a new picture under an old
    // key is encoded anew.
    const std::string& Text(const void* key, int width, int height, const TColor* pixels, const unsigned char* drawn);
    // Forgets the pictures not asked for since the last sweep.
    void Sweep();

private:
    struct TKept {
        int Width = 0;
        int Height = 0;
        std::vector<TColor> Pixels;
        std::vector<unsigned char> Drawn; // empty: every pixel drawn
        std::string Text;
        bool Asked = false;
    };
    std::unordered_map<const void*, TKept> kept_;
};

} // namespace document
