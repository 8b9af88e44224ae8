// The XML reader: elements with their lines and attributes, entities, and the markup it refuses.
#include "frontend/svg/xml_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace pictolock::frontend {
namespace {

TEST(XmlReader, EntitiesStandForTheirCharactersAndNothingElse) {
    std::string out;
    for (const char* entity : {"amp", "lt", "#106", "#x263A"})
        EXPECT_TRUE(appendSvgEntity(entity, out)) << entity;
    EXPECT_EQ(out, "&<j\u263A");
    for (const char* wrong : {"nbsp", "#", "#xZZ", "#0", "#xD800", "#x110000"})
        EXPECT_FALSE(appendSvgEntity(wrong, out)) << wrong;
}

}  // namespace
}  // namespace pictolock::frontend
