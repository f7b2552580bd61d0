// Texts a bench file is made of that are kept from one save to the next, so
// that the autosave, twice a second during a pour, writes out again only what
// changed: each item's pictures, each tube's samples in the notebook.
#pragma once

#include "app/Notebook.h"
#include "platform/Graphics.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace document {

// A picture: "WxH:" then runs "BBGGRR" or "-" (not drawn), each followed by
// "*N" when it repeats, separated by commas; pixels row after row, drawn
// null meaning every pixel is drawn.
std::string EncodeRuns(int width, int height, const TColor* pixels, const unsigned char* drawn);

// 17 significant digits: reads back as the same double.
std::string RealText(double value);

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

// Each tube's samples as a JSON array of [time,liquid,solid,dissolved]. A
// tube's samples only grow between two saves (until it thins them), and
// printing every number again grew with the lesson: what was printed is kept.
class TSampleTexts {
public:
    const std::string& Points(const std::string& tube, const std::vector<TTubeSample>& samples);
    // Forgets the tubes not asked for since the last sweep.
    void Sweep();

private:
    struct TKept {
        std::vector<TTubeSample> Samples;
        std::string Text;
        bool Asked = false;
    };
    std::map<std::string, TKept, std::less<>> kept_;
};

} // namespace document
