// The wheels' steps: a decimal wheel counts in its display text, a symbolic wheel in its counter.
#include "levels/code_wheel.h"

#include <charconv>

namespace pictolock {

void CodeWheel::stepForward() {
    if (isSymbolic(alphabet_)) {
        stepSymbolic(+1);
    } else {
        stepDecimal(+1);
    }
}

void CodeWheel::stepBack() {
    if (isSymbolic(alphabet_)) {
        stepSymbolic(-1);
    } else {
        stepDecimal(-1);
    }
}

void CodeWheel::stepDecimal(int delta) {
    const std::string& text = display_.text();
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    display_.setText(std::to_string(value + delta));
    if (display_.text() == "10") display_.setText("0");
    if (display_.text() == "-1") display_.setText("9");
}

void CodeWheel::stepSymbolic(int delta) {
    const std::string_view symbols = symbolsOf(alphabet_);
    const int size = static_cast<int>(symbols.size());
    int c = counter_.value_or(0) + delta;
    if (c == size) {
        c = 0;
    } else if (c == -1) {
        c = size - 1;
    }
    counter_ = c;
    buffer_.assign(1, symbols[static_cast<size_t>(c)]);
    display_.setText(buffer_);
}

void CodeWheel::resetDisplay() {
    display_.setText(std::string(1, firstSymbol(alphabet_)));
}

void CodeWheel::resetCounter() {
    if (isSymbolic(alphabet_)) counter_ = 0;
}

}  // namespace pictolock
