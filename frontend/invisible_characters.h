// The characters beyond ASCII that show nothing, or nothing like themselves: refused in web addresses
// and escaped in messages by every front end. Made by tools/unicode/make_invisible_table.py from
// Unicode 15.0.0: the C1 controls, White_Space, Default_Ignorable_Code_Point, the format
// characters (Cf) and the blank Braille pattern. The phone page's copy is made from this file.
#pragma once

namespace pictolock::frontend {

struct CodePointRange {
    char32_t first;
    char32_t last;
};

// In order, none touching the next; one range a line.
// clang-format off
inline constexpr CodePointRange invisibleCharacters[] = {
    {0x0080, 0x00A0},
    {0x00AD, 0x00AD},
    {0x034F, 0x034F},
    {0x0600, 0x0605},
    {0x061C, 0x061C},
    {0x06DD, 0x06DD},
    {0x070F, 0x070F},
    {0x0890, 0x0891},
    {0x08E2, 0x08E2},
    {0x115F, 0x1160},
    {0x1680, 0x1680},
    {0x17B4, 0x17B5},
    {0x180B, 0x180F},
    {0x2000, 0x200F},
    {0x2028, 0x202F},
    {0x205F, 0x206F},
    {0x2800, 0x2800},
    {0x3000, 0x3000},
    {0x3164, 0x3164},
    {0xFE00, 0xFE0F},
    {0xFEFF, 0xFEFF},
    {0xFFA0, 0xFFA0},
    {0xFFF0, 0xFFFB},
    {0x110BD, 0x110BD},
    {0x110CD, 0x110CD},
    {0x13430, 0x1343F},
    {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A},
    {0xE0000, 0xE0FFF},
};
// clang-format on

}  // namespace pictolock::frontend
