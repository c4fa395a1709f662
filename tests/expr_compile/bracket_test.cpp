/*
 * Compiles bracket expressions such as [Box:xpos@2] and checks either the read they build or the
 * message they leave. The fixture fills the simulated host with one item, one effect and two
 * shader objects before each test, so the expected codes, types and index ranges follow from what
 * it adds. Each text goes through the base fixture's Compile, and the tests compare the success
 * flag, error level, message, postfix text and type of its Result. Good reads, refused texts and a
 * text that builds while storing an error have separate tests.
 */
#include <string>
#include "expr/bracket.h"
#include "expr_support.h"
#include "host/object_record.h"
#include "host/shader_data.h"
#include "hostsim/sim_scene.h"

namespace {

class BracketTest : public ExprTest {
protected:
    void SetUp() override {
        ExprTest::SetUp();
        // The order of the channel names matters: Flicker is index 0 and Glow index 1, which is
        // why chan[Glow] is expected as 1001, one above the 1000 of chan[0].
        sim::AddSceneItem(host, "Box", {"Flicker", "Glow"});
        // Fog is there to show what an effect lacks: bank can be read from it, but chan[Flicker]
        // is unknown on it and shaderout is refused because it is not a shader.
        sim::scene::AddEffect("Fog");
        // Names and kinds differ between the two lists, so a read from the wrong list or index
        // shows up in the result type: shaderin[1.5] must give the VECTORF3 of Tint, shaderout[0]
        // the INT of Shade. Two entries in each list also account for the "0 thru 1" in the range
        // messages.
        sim::AddShaderObject(host, "Glass", {{"Opacity", SHADER_KIND_DOUBLE}, {"Tint", SHADER_KIND_VECTORF3}},
                             {{"Shade", SHADER_KIND_INT}, {"Color", SHADER_KIND_VECTORD3}});
        // With both lists empty even index 0 fails, and with the "has no shader data" messages
        // rather than the out of bounds ones.
        sim::AddShaderObject(host, "Empty", {}, {});
    }
};

// The first number in the postfix is 0 for a channel, 1 for a shader input and 2 for a shader
// output; the second is the channel code or entry index, and @ brings the postfix of the time. An
// index in chan is added to 1000, so chan[31] gives 1031, while a built-in name there keeps its
// own code, as chan[xpos] gives 1. The w may stand before the name or inside it: wxpos and xwpos
// both give 10. A stray ] after a finished read is ignored.
TEST_F(BracketTest, ReadsBuildItemCodeAndTime) {
    struct Case {
        const char* Text;
        const char* Postfix;
        uint32_t Type;
    } cases[] = {
        {"[Box:xpos]", "[0:1]", QY_ARG_DOUBLE},
        {"[Box:wxpos]", "[0:10]", QY_ARG_DOUBLE},
        {"[Box:xwpos]", "[0:10]", QY_ARG_DOUBLE},
        {"[Box:wzscale]", "[0:21]", QY_ARG_DOUBLE},
        {"[Box:xpos@2]", "[0:1@2]", QY_ARG_DOUBLE},
        {"[Box:heading@1 + 2] * 2", "[0:4@1 2 +] 2 *", QY_ARG_DOUBLE},
        {"[Box:chan[0]]", "[0:1000]", QY_ARG_DOUBLE},
        {"[Box:chan[31]]", "[0:1031]", QY_ARG_DOUBLE},
        {"[Box:chan[xpos]]", "[0:1]", QY_ARG_DOUBLE},
        {"[Box:chan[Glow]]", "[0:1001]", QY_ARG_DOUBLE},
        {"[Fog:bank]", "[0:6]", QY_ARG_DOUBLE},
        {"[Glass:shaderin[0]]", "[1:0]", QY_ARG_DOUBLE},
        {"[Glass:shaderin[Opacity]]", "[1:0]", QY_ARG_DOUBLE},
        {"[Glass:shaderin[1.5]]", "[1:1]", QY_ARG_VECTORF3},
        {"[Glass:shaderout[Color]]", "[2:1]", QY_ARG_VECTORD3},
        {"[Glass:shaderout[0]@3]", "[2:0@3]", QY_ARG_INT},
        {"[Box:xpos] ]", "[0:1]", QY_ARG_DOUBLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        Result r = Compile(c.Text);
        EXPECT_EQ(r.Ok, 1) << r.Message;
        // Checked beside Ok because a text can return 1 and still hold an error, as the last test
        // here shows.
        EXPECT_EQ(r.Level, 0u);
        EXPECT_EQ(r.Postfix, c.Postfix);
        EXPECT_EQ(r.Type, c.Type);
    }
}

TEST_F(BracketTest, Messages) {
    struct Case {
        const char* Text;
        const char* Message;
    } cases[] = {
        {"[Box:xpos", "Bracket expression missing closing ']' or otherwise incorrect"},
        {"[Box xpos]", "Contents of bracket expression are invalid or missing"},
        {"[Box]", "Contents of bracket expression are invalid or missing"},
        {"[NoSuchItem:xpos]", "Item 'NoSuchItem', in bracket expression, does not exist"},
        {"[Box:]", "Spaces not allowed when specifying channels in bracket expression"},
        {"[Box:1]", "Illegal channel value provided in bracket expression"},
        {"[Box:Xpos]", "Channel 'Xpos', in bracket expression, is unknown"},
        {"[Box:xpos@]", "Bracket expression specified '@' but missing following time parameter"},
        {"[Box:chan]", "Bracket expression 'chan' missing '[]' index brackets. Name or integer must follow chan "
                       "within '[]' index brackets"},
        {"[Box:chan[32]]", "Channel '32', in bracket expression, is out of bounds.  Integers (0 thru 31) are valid"},
        {"[Box:chan[2.5]]", "Channel '2.500', in bracket expression, is out of bounds.  Integers (0 thru 31) are valid"},
        {"[Box:chan[1e10]]",
         "Channel '10000000000.000', in bracket expression, is out of bounds.  Integers (0 thru 31) are valid"},
        {"[Box:chan[-1]]", "Channel identifier index within 'chan[]' brackets cannot be negative"},
        {"[Box:chan[.x]]", "Channel identifier index within 'chan[]' brackets must be a positive integer"},
        {"[Box:chan[1 2]]", "Channel identifier 'chan[]' has too many parameters within within brackets.  Only one "
                            "argument is allowed"},
        {"[Box:chan[]]", "Channel identifier 'chan[]' is missing a channel name or index within brackets"},
        {"[Box:chan[Nope]]", "Channel 'Nope', in bracket expression, is unknown"},
        {"[Box:chan[\"s\"]]", "Illegal type specified within 'chan[]' brackets"},
        {"[Fog:chan[Flicker]]", "Channel 'Flicker', in bracket expression, is unknown"},
        {"[Box:shaderin[0]]", "Object 'Box' is not a shader"},
        {"[Fog:shaderout[0]]", "Object 'Fog' is not a shader"},
        {"[Glass:shaderin]", "Bracket expression 'shaderin' missing '[]' index brackets. Name or integer must follow "
                             "chan within '[]' index brackets"},
        {"[Empty:shaderin[0]]", "Object 'Empty' has no shader input data."},
        {"[Glass:shaderin[2]]",
         "Shader input '2', in bracket expression, is out of bounds.  Integers (0 thru 1) are valid"},
        {"[Glass:shaderin[2.5]]",
         "Shader input '2.500', in bracket expression, is out of bounds.  Integers (0 thru 1) are valid"},
        {"[Glass:shaderin[Shade]]", "Shader input 'Shade', in bracket expression, is unknown"},
        {"[Glass:shaderin[\"s\"]]", "Illegal type specified within 'shaderin[]' brackets"},
        {"[Glass:shaderin[]]", "Shader input identifier 'shaderin[]' is missing an index within brackets"},
        {"[Glass:shaderin[-1]]", "Shader input identifier index within 'shaderin[]' brackets cannot be negative"},
        {"[Glass:shaderin[.a]]",
         "Shader input identifier index within 'shaderin[]' brackets must be a positive integer"},
        {"[Glass:shaderin[1 2]]", "Shader input identifier 'shaderin[]' has too many parameters within within "
                                  "brackets.  Only one argument is allowed"},
        {"[Glass:shaderout]", "Bracket expression 'shaderout' missing '[]' index brackets. Name or integer must "
                              "follow chan within '[]' index brackets"},
        {"[Empty:shaderout[0]]", "Object 'Empty' has no shader output data."},
        {"[Glass:shaderout[5]]",
         "Shader output '5', in bracket expression, is out of bounds.  Integers (0 thru 1) are valid"},
        {"[Glass:shaderout[9.25]]",
         "Shader output '9.250', in bracket expression, is out of bounds.  Integers (0 thru 1) are valid"},
        {"[Glass:shaderout[Opacity]]", "Shader output 'Opacity', in bracket expression, is unknown"},
        {"[Glass:shaderout[\"s\"]]", "Illegal type specified within 'shaderout[]' brackets"},
        {"[Glass:shaderout[]]", "Shader output identifier 'shaderout[]' is missing an index within brackets"},
        {"[Glass:shaderout[-1]]", "Shader output identifier index within 'shaderout[]' brackets cannot be negative"},
        {"[Glass:shaderout[.a]]",
         "Shader output identifier index within 'shaderout[]' brackets must be a positive integer"},
        {"[Glass:shaderout[1 2]]", "Shader output identifier 'shaderout[]' has too many parameters within within "
                                   "brackets.  Only one argument is allowed"},
        {"\"s\" + [Box:xpos]", "Incompatible argument type returned from bracket expression"},
        {"[Box:xpos@nothing]", "Token 'nothing' not found or invalid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        Result r = Compile(c.Text);
        EXPECT_EQ(r.Ok, 0);
        EXPECT_EQ(r.Level, ERROR_COMPILE);
        EXPECT_EQ(r.Message, c.Message);
    }
}

// The extra 2 is dropped and the tree still reads channel 1, so the return value alone does not
// tell a caller that the text was faulty; the stored level does.
TEST_F(BracketTest, ATokenAfterTheChannelIsReportedButTheReadIsBuilt) {
    Result r = Compile("[Box:xpos 2]");
    EXPECT_EQ(r.Ok, 1);
    EXPECT_EQ(r.Postfix, "[0:1]");
    EXPECT_EQ(r.Level, ERROR_COMPILE);
    EXPECT_EQ(r.Message,
              "Illegal token specified after 'xpos' channel identifier.  Only '@' or closing brackets may be "
              "specified following channel identifier");
}

}  // namespace
