// The wheels of a code lock: the four alphabets and the steps forward, back and to the first symbol.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ui/control_model.h"

namespace pictolock {

enum class WheelAlphabet { Digits, Letters, CompassLetters, CrossLetters };

// The alphabet's symbols, index 0 first; every symbol is one character.
constexpr std::string_view symbolsOf(WheelAlphabet alphabet) {
    switch (alphabet) {
        case WheelAlphabet::Digits: return "0123456789";
        case WheelAlphabet::Letters: return "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        case WheelAlphabet::CompassLetters: return "NEWS";
        case WheelAlphabet::CrossLetters: return "XTNE";
    }
    return "";
}

constexpr char firstSymbol(WheelAlphabet alphabet) {
    return symbolsOf(alphabet).front();
}

// Decimal wheels keep their value in the display text; symbolic wheels keep an index in a game-wide counter.
constexpr bool isSymbolic(WheelAlphabet alphabet) {
    return alphabet != WheelAlphabet::Digits;
}

constexpr bool inAlphabet(WheelAlphabet alphabet, char symbol) {
    return symbolsOf(alphabet).find(symbol) != std::string_view::npos;
}

// One wheel of the lock on screen, bound to its display text, to the counter of its position and to the
// scratch text that symbolic steps pass their symbol through.
class CodeWheel {
public:
    CodeWheel(int position, WheelAlphabet alphabet, Control& displayText, std::optional<int>& counter,
              std::string& bufferText)
        : position_(position),
          alphabet_(alphabet),
          display_(displayText),
          counter_(counter),
          buffer_(bufferText) {}

    int position() const { return position_; }
    void stepForward();
    void stepBack();
    void resetDisplay();  // the display shows the first symbol
    void resetCounter();  // a symbolic wheel's counter goes back to 0
    void resetToFirst() {
        resetCounter();
        resetDisplay();
    }
    const std::string& shownSymbol() const { return display_.text(); }

private:
    void stepDecimal(int delta);
    void stepSymbolic(int delta);

    int position_;
    WheelAlphabet alphabet_;
    Control& display_;
    std::optional<int>& counter_;
    std::string& buffer_;
};

}  // namespace pictolock
