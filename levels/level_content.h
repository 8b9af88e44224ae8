// The 33 puzzles: what each level's picture shows, why its answer follows, the answer and the hint.
#pragma once

#include <array>
#include <string_view>

namespace pictolock {

// One level's puzzle content; `number` is the level number 1 to 33.
struct LevelContent {
    int number;
    std::string_view answer;
    std::string_view hint;
};

// Notes for the artist: every picture is flat vector art, all text in DejaVu Sans. Where the picture
// shows a row of empty answer boxes, they sit in a strip along the bottom of the picture, one above each
// wheel of the lock. Nothing in any picture tells things apart by colour alone.
inline constexpr std::array<LevelContent, 33> levelContent{{
    // Level 1 (one digit wheel). Picture: a night sky over a dark rounded hill. A crescent moon sits in
    // the top-left corner and exactly seven five-pointed stars, all the same size and shape, are scattered
    // across the sky at different heights. Nothing else is in the sky. One empty answer box, like every
    // other level's, with a small grey star icon on a white tag just above it, the way level 2 marks what
    // each box counts.
    // Solution: the icon says to count the stars (the moon is plainly not a star): seven stars, 7.
    {1, "7", "match the tag"},

    // Level 2 (three digit wheels). Picture: a framed sea scene: sky on top, water in the middle, sea bed
    // below. Six gulls (simple bird shapes) fly in the sky, two small sailboats float on the water and four
    // fish swim under it, facing different ways. No sun, clouds, shells or other objects. Under the frame,
    // three answer boxes with small grey icons above them, left to right: a fish, a sailboat, a bird.
    // Solution: each box asks how many of its icon's kind are inside the frame (the icons themselves sit
    // outside it): 4 fish, 2 boats, 6 birds, so 426.
    {2, "426", "skip the grey icons"},

    // Level 3 (three digit wheels). Picture: a school chalkboard with three sums written side by side in
    // columns, school style: a number, the sign and second number under it, a line, and a "?" under the
    // line. Left column: 3 over "+ 5". Middle column: 9 over "- 7" (a proper minus sign). Right column:
    // 2 over "x 3" (a proper times sign). Each "?" sits straight above one answer box.
    // Solution: 3 + 5 = 8, 9 - 7 = 2 and 2 x 3 = 6, read left to right: 826.
    {3, "826", "one digit per column"},

    // Level 4 (four letter wheels). Picture: four cards pegged on a washing line between two poles, each
    // above one empty box and clear of the poles: a sitting cat, a ship's anchor, a door key and a plain
    // white egg. No words anywhere in the picture.
    // Solution: the first letters of cat, anchor, key and egg spell CAKE. Other names for the drawings
    // (kitten, oval) give K or O and no word, so CAKE is the only sensible reading.
    {4, "CAKE", "name each drawing"},

    // Level 5 (four compass wheels). Picture: a parchment map with a faint 5 x 5 square grid and a compass
    // rose in the top-right corner: N at the top, E right, S bottom, W left. A dashed route starts at a
    // flag marked START in the bottom-right square and runs in four straight legs, each ending in an
    // arrowhead and marked with a small circled number: leg 1 goes left two squares, leg 2 up three
    // squares, leg 3 right one square and leg 4 up one square, its arrowhead stopping just short of a
    // drawn cross. The four answer boxes carry the small numbers 1 to 4.
    // Solution: with north at the top, left is west, up is north and right is east, so legs 1 to 4 read
    // W, N, E, N: WNEN.
    {5, "WNEN", "start at the flag"},

    // Level 6 (three letter wheels). Picture: a grassy bank under a sky with two small clouds. A wooden
    // signpost rises from the top edge of the picture and ends at the far edge of a puddle; its board is up
    // above the picture and cannot be seen. In the puddle lies its reflection: the post running down into the
    // water and, at its end, the board, upside down, with the word key in lower-case DejaVu Sans Bold flipped
    // top to bottom, so that it shows a k with its tall stroke hanging down, an e upside down and a y like a
    // lambda. Ripples run across the water round the board. Three empty boxes.
    // Solution: the puddle is a mirror lying flat, so the board shows upside down; flipped back top to bottom
    // it reads key: KEY. Read as it stands it is no word, and flipped left to right instead the letters stay
    // upside down.
    {6, "KEY", "the puddle mirrors"},

    // Level 7 (three digit wheels). Picture: a round wall clock with the numbers 1 to 12 and minute ticks.
    // The long thin minute hand points exactly at the 9; the short thick hour hand points three quarters
    // of the way from the 7 to the 8. Under the clock, a digital-style answer: one box, a colon, two boxes.
    // Solution: the minute hand on the 9 means 45 minutes; the hour hand has passed the 7 but not reached
    // the 8, so the hour is 7. The time is 7:45, entered as 745. The hands differ in length and thickness,
    // and swapping them would not fit (an hour hand exactly on the 9 goes with a minute hand on the 12).
    {7, "745", "the hour hand lags"},

    // Level 8 (four digit wheels). Picture: a brick wall with a carved stone block set into it; on the stone,
    // in capitals: MCMLXXXVII. Under the stone, two small tablets side by side: "VI = 6" and "IV = 4". Four
    // empty boxes below.
    // Solution: these are Roman numerals, and the tablets show that a smaller numeral before a bigger one is
    // taken away from it: M = 1000, CM = 900, L = 50, XXX = 30, VII = 7, in all 1987. Reading CM as 1100
    // would give 2187, which the tablets rule out.
    {8, "1987", "a year last century"},

    // Level 9 (four letter wheels). Picture: a small wooden rowing boat with two oars (no mast, no sail)
    // on a strip of water. Under it, in large letters: "B -> G" (a B, an arrow, a G). Four empty boxes.
    // Solution: the drawing is a BOAT; turning its B into a G gives GOAT. Other names for it (ship, canoe)
    // have no B to change, so only BOAT works, and only GOAT fits the four boxes.
    {9, "GOAT", "B in its name"},

    // Level 10 (three digit wheels). Picture: three balance scales on shelves, each standing perfectly
    // level, their pans on short stems above the beam so nothing hangs over what they hold. Scale 1:
    // two circles on the left pan, a weight marked 6 on the right. Scale 2: one square on the left, a
    // circle and a weight marked 2 on the right. Scale 3: a triangle and a circle on the left, two squares
    // on the right. All circles are alike, and so are all squares. Under the scales, three answer boxes
    // with a circle, a square and a triangle above them, in that order.
    // Solution: two circles weigh 6, so a circle is 3; a square balances 3 + 2, so it is 5; a triangle
    // and a circle balance two squares (10), so the triangle is 10 - 3 = 7. Code 357.
    {10, "357", "start with the circles"},

    // Level 11 (four letter wheels). Picture: a glass bottle lying on the sand next to the rolled-out
    // paper note that was inside it. At the top of the note: "A=1 B=2 C=3 ...". Below that, four numbers,
    // each in its own small box: 8, 5, 12, 16. Four empty boxes at the bottom.
    // Solution: each number is a letter's place in the alphabet: 8 = H, 5 = E, 12 = L, 16 = P, so HELP.
    // The boxes keep 12 and 16 from being read as 1, 2 and 1, 6.
    {11, "HELP", "count on from C=3"},

    // Level 12 (three letter wheels). Picture: five tear-off calendar pages in a row; each page shows
    // only a short weekday name at the top: MON, WED, FRI, ???, TUE. A dotted arrow runs from the ???
    // page to a bracket over the three empty boxes below; a small potted plant stands on the floor in the
    // corner.
    // Solution: every page skips one day: MON (Tue) WED (Thu) FRI (Sat) SUN (Mon) TUE. The last page,
    // TUE, confirms the missing one: it is SUN.
    {12, "SUN", "count the gaps"},

    // Level 13 (two digit wheels). Picture: a hand holding the strings of five identical round balloons,
    // all the same size and shape, with the numbers 18, 24, 12, 29 and 30 on them, left to right. A small
    // banner above them reads "ODD ONE OUT?". Two empty boxes below.
    // Solution: 18, 24, 12 and 30 are all even and all in the six times table; 29 is odd (and prime), so
    // it is the odd one out: 29. The balloons look alike, so no balloon stands out by its drawing.
    {13, "29", "halve each number"},

    // Level 14 (three letter wheels). Picture: on the left, a grey rain cloud with falling drops and the
    // word RAIN under it; on the right, a long plain necktie with the word TIE under it. Between them,
    // three empty boxes, an arrow from RAIN to the boxes and an arrow from the boxes to TIE.
    // Solution: the word must follow RAIN and come before TIE: rainBOW and BOW tie. Other words after
    // RAIN (coat, drop, fall) are not three letters or make nothing with TIE. Answer BOW.
    {14, "BOW", "two compound words"},

    // Level 15 (three digit wheels). Picture: three big dice standing in a row on a glass shelf, drawn in
    // 3D with the top face, the front face and a narrow right side showing. Top faces, left to right: 2, 6
    // and 3 pips, the pips big and the 6 in two clear rows of three. Front faces: 3, 4 and 5 pips. Under the
    // shelf, an upward arrow points at the underside of each die, with an empty box under each arrow and a
    // small eye at each arrow's tail looking up; through the glass the undersides show as blank squares. In
    // a corner, a key under the word "opposite" pairs the pip counts with double arrows: 1 with 6, 2 with 5,
    // 3 with 4.
    // Solution: the face on the shelf is the one opposite the top face: 2 gives 5, 6 gives 1 and 3 gives
    // 4, so 514. The front faces are not asked for; the arrows point at the undersides.
    {15, "514", "bottom is opposite top"},

    // Level 16 (two letter wheels). Picture: on a plain green games table, four flat tiles stacked in a
    // column, each split into a left and a right half with one capital letter in each half: A|Z, B|Y, C|X
    // and, at the bottom, ?|?. Each half sits straight above one of the two boxes, with a small arrow from
    // each "?" down into its box. Nothing else lies on the table.
    // Solution: the left halves walk forward through the alphabet (A, B, C, so D) and the right halves walk
    // back from its end (Z, Y, X, so W): DW.
    {16, "DW", "from both ends"},

    // Level 17 (three digit wheels). Picture: four triangles in a 2 x 2 layout, each with a number at every
    // corner and one in its middle. Top left: corners 2, 3, 4, middle 24. Top right: corners 5, 1, 6,
    // middle 30. Bottom left: corners 1, 7, 3, middle 21. Bottom right: corners 9, 8, 7, middle "?".
    // Solution: the middle is the product of the corners: 2 x 3 x 4 = 24, 5 x 1 x 6 = 30, 1 x 7 x 3 = 21.
    // The sums (9, 12, 11) do not lead to 24, 30, 21 by any one rule. So 9 x 8 x 7 = 504.
    {17, "504", "corners make the middle"},

    // Level 18 (four wheels of X, T, N, E). Picture: four trays in a 2 x 2 grid, numbered 1 to 4 in
    // circles, each holding a few loose sticks scattered about, none of them yet in the shape of a letter.
    // Tray 1: a long stick slanting from top left to bottom right and two long uprights at different
    // heights. Tray 2: one long upright and three short flat sticks lying here and there. Tray 3: two long
    // slanting sticks, one leaning each way, lying apart like a roof. Tray 4: one long upright and one long
    // flat stick of the same length, lying apart like an L. On the right, an example card: two uprights at
    // different heights and a short bar lying below them, small arrows sliding each straight to its place,
    // and below them the finished H with its bar tucked between the uprights. A glue bottle stands under
    // the card. The numbers 1 to 4 stand above the four answer boxes.
    // Solution: as in the example, the sticks slide together without turning into a letter the wheels
    // offer: two uprights with a slant falling to the right between them make N, an upright and three short
    // bars make E, two crossing slants make X, and an upright under a flat bar makes T. NEXT. Only E takes
    // four sticks and only N three; of the two-stick sets the slants can only cross into X and the upright
    // and flat only into T.
    {18, "NEXT", "letters from the wheel"},

    // Level 19 (four letter wheels). Picture: a tall wooden door with a closed padlock. A paper note
    // pinned to the door reads GRRU. A small tag hangs on a short string from the padlock, beside the door
    // and above the floor, reading "D->A E->B". Four boxes.
    // Solution: the tag says every letter stands for the one three places before it in the alphabet:
    // G -> D, R -> O, R -> O, U -> R, so DOOR. Shifting the other way gives JUUX, which is no word.
    {19, "DOOR", "same shift for all"},

    // Level 20 (three digit wheels). Picture: at the top, a brass lock plate with a key-shaped slot: a flat
    // key outline lying sideways, round bow on the left, four teeth hanging down from the blade. From the bow
    // to the tip the teeth are tall, short, medium, tall (three depths far apart, 16, 46 and 76 px, so they
    // tell apart at a glance on a small phone). Below, four keys drawn the same way round (bow left, teeth
    // down), all the same size and colour, each with a round paper tag on its bow. Tag 372: tall, medium,
    // tall, short. Tag 451: tall, medium, medium, short. Tag 608: tall, short, medium, tall. Tag 219: medium,
    // short, short, tall. Three empty boxes.
    // Solution: only the key tagged 608 has the slot's teeth, tall-short-medium-tall. Every other key differs
    // from the slot in two or three teeth, and turned tip first none of them would fit either (each reversed
    // still differs in two), so there is no mirror reading. Answer 608.
    {20, "608", "tooth by tooth"},

    // Level 21 (three letter wheels). Picture: a lighthouse on a rock in thick fog, its beam sending out
    // three flash groups, each drawn inside its own numbered box as big round dots and long dashes with
    // clear gaps: box 1 "..-.", box 2 "---", box 3 "--.". In the lower right, a key of eight letters, one
    // to a row: E ".", F "..-.", G "--.", M "--", N "-.", O "---", S "...", T "-". Three empty boxes,
    // numbered like the flash groups.
    // Solution: this is Morse code; box 1 is F, box 2 is O and box 3 is G: FOG. Each box holds exactly one
    // letter, so the letters cannot run together, and each box matches exactly one entry of the key.
    {21, "FOG", "match whole groups"},

    // Level 22 (four digit wheels). Picture: on the left, a happy dog whose collar carries a bone-shaped
    // tag reading LUNA. On the right, a wide phone keypad with big letters under each digit: 1, 2 ABC,
    // 3 DEF, 4 GHI, 5 JKL, 6 MNO, 7 PQRS, 8 TUV, 9 WXYZ, then *, 0, #. An arrow runs from the tag to the
    // keypad. Four empty boxes.
    // Solution: spell the dog's name on the keys: L is on 5, U on 8, N on 6 and A on 2, so 5862. Every
    // letter is on exactly one key, so there is no other code.
    {22, "5862", "letters live on keys"},

    // Level 23 (three digit wheels). Picture: a pyramid of ten bricks: four at the bottom, then three,
    // two and one. Bottom row, left to right: 15, an empty brick, 31, 9. Second row: 38 in the left brick,
    // the other two empty. Third row: both empty. The top brick shows "?". In the top-left corner, a small
    // example card shows a 7 brick standing on a 3 and a 4. A dotted arrow runs from the "?" brick round to
    // the answer boxes.
    // Solution: each brick is the sum of the two it stands on; the 38 above the 15 gives the empty bottom
    // brick, 38 - 15 = 23. Second row: 38, 23 + 31 = 54, 31 + 9 = 40. Third row: 38 + 54 = 92 and
    // 54 + 40 = 94. Top: 92 + 94 = 186.
    {23, "186", "work back from 38"},

    // Level 24 (four letter wheels). Picture: four big round wall clocks in a 2 x 2 grid, each with a
    // coloured rim and a round tag numbered 1 to 4 at its upper left; the same numbers stand above the four
    // boxes. Each dial shows all twelve hour numbers spaced well apart, a long minute hand straight up at
    // the 12 and a short thick hour hand: clock 1 shows 8 o'clock, clock 2 9 o'clock, clock 3 4 o'clock,
    // clock 4 5 o'clock. To the right a hanging sign reads "1=A".
    // Solution: each clock's hour becomes the letter at that place in the alphabet, as the sign shows:
    // 8 = H, 9 = I, 4 = D, 5 = E, so HIDE.
    {24, "HIDE", "only the hours matter"},

    // Level 25 (three letter wheels). Picture: two clear plastic cards, one above the other, with a "+"
    // between them and an "=" above the three answer boxes, the same size and with the same corner marks;
    // each square of a card sits straight above its answer box, and a small picture shows the top card
    // coming straight down onto the other, corner marks together, into one stack of two. Each card shows three dotted squares in the same
    // places; each square is a grid three dots wide and five high, and the strokes run between the dots.
    // Card 1: square 1 has an upright stroke down the left side and a bar across the middle; square 2 has
    // only a bar along the bottom; square 3 has one stroke slanting from the middle of the left side up to
    // the top-right dot. Card 2: square 1 has a bar along the top and a bar along the bottom; square 2 has
    // an upright stroke down the left side; square 3 has an upright stroke down the left side and a stroke
    // slanting from its middle down to the bottom-right dot.
    // Solution: laid on top of each other, square 1 holds an upright and three bars (E), square 2 an
    // upright and a bottom bar (L), square 3 an upright and two slants from its middle (K): ELK. Neither
    // card alone spells anything.
    {25, "ELK", "the strokes add up"},

    // Level 26 (four digit wheels). Picture: a 4 x 4 grid split into four 2 x 2 boxes by thicker lines,
    // with the caption "1 to 4 in each row, column, box". Given digits, row by row from the top (a dash is
    // an empty cell): row 1 "- 3 1 -", row 2 "4 - - -", row 3 "- - - 1", row 4 "- 4 3 -". Four empty cells
    // hold small outline shapes: a circle in row 1 column 4, a square in row 2 column 2, a triangle in row
    // 3 column 1 and a star in row 4 column 4. Above the four answer boxes: circle, square, triangle, star.
    // Solution: row 1 lacks 2 and 4, and column 1 already has a 4, so row 1 column 1 is 2 and the circle 4.
    // Row 4 lacks 1 and 2, and column 4 already has a 1, so the star is 2 and row 4 column 1 is 1. Column 1
    // then holds 2, 4 and 1, so the triangle is 3. Row 3 lacks 2 and 4 in columns 2 and 3; column 2 has a 4,
    // so row 3 column 2 is 2, and column 2 (3, ?, 2, 4) gives the square 1. Code 4132; the grid has only
    // this one way to be filled.
    {26, "4132", "start with column 1"},

    // Level 27 (three digit wheels). Picture: a board of light bulbs in four rows and three columns. Each
    // row is a wire starting at a round tag on the left; the tags, top to bottom, read 8, 4, 2, 1. A lit bulb
    // is drawn filled with short rays around it; an unlit bulb is grey with no rays. Each column stands
    // straight above one answer box, with a down arrow into it; on the right the rows' wires join, and the
    // board holds nothing else. Column 1, top to bottom: lit, unlit, unlit, lit. Column 2: unlit, unlit,
    // lit, lit. Column 3: unlit, lit, lit, lit.
    // Solution: each column is worth the sum of the tags of the rows where its bulbs are lit: 8 + 1 = 9,
    // 2 + 1 = 3 and 4 + 2 + 1 = 7, so 937.
    {27, "937", "only light counts"},

    // Level 28 (two letter wheels). Picture: a map of a small island. In a corner, a compass rose that has
    // been turned: its N arrow points to the right-hand side of the picture, with E at the bottom, S at the
    // left and W at the top, all four letters written big and clear of the rose's points. On the island: a
    // windmill near the middle and a castle up and to the left of it, exactly as far up as it is to the left.
    // A dashed arrow with a "?" on it runs from the windmill to the castle. Two empty boxes, with a white
    // label above each: "N/S" above the first and "E/W" above the second.
    // Solution: on this map up is west and left is south, so the castle lies south-west of the windmill. The
    // labels fix the order: the north-south letter goes first, the east-west one second, so SW and not WS.
    // Taking north as up would give NW, but the rose says otherwise.
    {28, "SW", "north is not up"},

    // Level 29 (three letter wheels). Picture: at the top, a key: a grid drawn with two upright and two
    // flat lines (like a # sign) and the letters A B C / D E F / G H I in its nine cells, row by row.
    // Below, a message of three symbols, each the outline a cell has in that grid: symbol 1 has lines on
    // the top, left and bottom (like a "["); symbol 2 has lines on the top and left only (a corner opening
    // to the bottom right); symbol 3 has lines on the top and right only (a corner opening to the bottom
    // left). Three empty boxes.
    // Solution: each letter is written as the lines around its cell. The middle-right cell, F, is closed
    // on top, left and bottom; the bottom-right cell, I, on top and left; the bottom-left cell, G, on top
    // and right. FIG. All nine cells have different outlines, so each symbol is exactly one letter.
    {29, "FIG", "match the cell shapes"},

    // Level 30 (four letter wheels). Picture: a beach in three plain bands, sky, sea and sand, with no sun,
    // no clouds and no marks on the water. In the sky: one big diamond kite with a plain ribbon tail. On the
    // sand, mixed up in two rows: four beach balls, all the same size and pattern, two anchors and three
    // crabs. Nothing else is drawn. Above the four answer boxes, left to right, big dots: four dots, two
    // dots, three dots and one dot.
    // Solution: the dots say how many: the thing seen four times (balls) gives the first letter, twice
    // (anchors) the second, three times (crabs) the third and once (the kite) the fourth. Initials: BACK.
    // Sand, sea and sky are each seen once too, but their S gives BACS, which is no word.
    {30, "BACK", "dots mean how many"},

    // Level 31 (four digit wheels). Picture: a 3 x 3 grid of outline shapes with a total after each row
    // and under each column. Row 1: circle, triangle, circle, total 21. Row 2: square, square, triangle,
    // total 13. Row 3: star, star, triangle, total 17. Column totals, left to right: 12, 15, 24. Above the
    // four answer boxes: circle, square, triangle, star. Every shape stands for one digit.
    // Solution: row 1 (two circles and a triangle, 21) and column 3 (a circle and two triangles, 24) hold
    // only circles and triangles; together they are three of each, 45, so circle + triangle = 15. Then
    // the circle is 21 - 15 = 6 and the triangle 9. Row 2: two squares are 13 - 9 = 4, a square is 2.
    // Row 3: two stars are 17 - 9 = 8, a star is 4. Columns 1 and 2 check out: 6 + 2 + 4 = 12 and
    // 9 + 2 + 4 = 15. Code 6294, and no other digits fit all six totals.
    {31, "6294", "top row right column"},

    // Level 32 (four letter wheels). Picture: an open laptop whose screen shows the typed text VPFR and a
    // cursor. Its keyboard shows the three letter rows Q W E R T Y U I O P / A S D F G H J K L /
    // Z X C V B N M. Two cartoon hands rest on it one key too far to the right: the left forefinger on G
    // instead of F and the right forefinger on K instead of J (the F and J keys show their small bumps).
    // The forefingers are slim: the left one reaches up between V and B, the right one past the end of
    // the bottom row, so every key stays in full view.
    // Above the hands, a small curved arrow points left with a "1" beside it. Four empty boxes.
    // Solution: every letter was typed one key to the right of the one meant, so take the key to the left
    // of each: V -> C, P -> O, F -> D, R -> E: CODE. Going right instead gives B and then a key with no
    // letter, so only left works.
    {32, "CODE", "home keys have bumps"},

    // Level 33 (four letter wheels). Picture: an old map drawn as a 5 x 5 grid of squares, each holding one
    // capital letter, except the fourth square of the top row, which holds a small ship (the start). Rows,
    // top to bottom: K A R (ship) G / D M B H L / P Y I C F / T V J X O / Q U A Z R. In a corner, a turned
    // compass rose: its N arrow points to the left of the picture, with E at the top, S at the right and W at
    // the bottom, all four letters written big and clear of the rose's points. A scroll lists four numbered
    // moves, each a compass letter and a big die face giving the number of squares: 1. S and one pip, 2. W
    // and three pips, 3. E and two pips, 4. N and four pips. A footprint icon stands beside each move and
    // above each answer box.
    // Solution: on this map S is right, W is down, E is up and N is left. From the ship: one right lands on
    // G, three down on O, two up on L, four left on D: GOLD. Taking north as up sends the route off the map
    // on the last move, and so does every other way of turning the rose; the grid holds no N, E, S or W, and
    // G, O, L and D appear only once each.
    {33, "GOLD", "trust the compass"},
}};

}  // namespace pictolock
