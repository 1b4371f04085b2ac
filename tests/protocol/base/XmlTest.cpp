/*
 * Pins how CMyXml loads a text, selects nodes by XPath, steps through them and reads the text of
 * their children, and what its static builders write. NextNode(0) steps to the next selected node
 * until it returns null, and NextNode(1) puts the position back before the first. The node reached
 * last is the current one, from which GetNodeText and relative selections start; right after a
 * load that is the top element.
 */
#include "protocol/base/CMyXml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two Log nodes stand under message and a third under Other, so the full path finds two and //Log
// three.
const char* kList =
    "<MsgData><message><Log><LV>1</LV><Tx>one</Tx></Log><Log><LV>2</LV><Tx>two</Tx></Log></message>"
    "<Other><Log><LV>9</LV></Log></Other></MsgData>";

// Goes on from the present position and leaves it past the end, so a second walk needs NextNode(1)
// first.
std::vector<std::string> walk(CMyXml& xml, const char* child) {
    std::vector<std::string> out;
    while (xml.NextNode(0) != nullptr) out.push_back(xml.GetNodeText(child));
    return out;
}

TEST(XmlTest, WalksSelectedNodesAndReadsChildren) {
    CMyXml xml;
    ASSERT_TRUE(xml.LoadXml(kList));
    ASSERT_TRUE(xml.SelectNodes("//MsgData/message/Log"));
    EXPECT_EQ(walk(xml, "LV"), (std::vector<std::string>{"1", "2"}));
    // After the last node: null until a reset.
    EXPECT_EQ(xml.NextNode(0), nullptr);
    // The reset itself returns null and steps onto no node, so the next walk still begins with the
    // first.
    EXPECT_EQ(xml.NextNode(1), nullptr);
    EXPECT_EQ(walk(xml, "Tx"), (std::vector<std::string>{"one", "two"}));
}

TEST(XmlTest, SecondSelectionKeepsThePositionUntilReset) {
    CMyXml xml;
    ASSERT_TRUE(xml.LoadXml(kList));
    ASSERT_TRUE(xml.SelectNodes("//Log"));  // three nodes
    ASSERT_NE(xml.NextNode(0), nullptr);
    ASSERT_NE(xml.NextNode(0), nullptr);
    ASSERT_NE(xml.NextNode(0), nullptr);
    EXPECT_EQ(xml.NextNode(0), nullptr);
    ASSERT_TRUE(xml.SelectNodes("//Log"));
    EXPECT_EQ(xml.NextNode(0), nullptr);  // still past the end
    xml.NextNode(1);
    EXPECT_EQ(walk(xml, "LV"), (std::vector<std::string>{"1", "2", "9"}));
}

TEST(XmlTest, SelectionStartsAtTheCurrentNode) {
    CMyXml xml;
    ASSERT_TRUE(xml.LoadXml(kList));
    ASSERT_TRUE(xml.SelectNodes("."));
    ASSERT_NE(xml.NextNode(0), nullptr);  // the top element is current
    ASSERT_TRUE(xml.SelectNodes("Other/Log"));
    xml.NextNode(1);
    EXPECT_EQ(walk(xml, "LV"), (std::vector<std::string>{"9"}));
}

TEST(XmlTest, TextOfNestedElementsIsConcatenated) {
    CMyXml xml;
    ASSERT_TRUE(xml.LoadXml("<a><b>x<c>y</c>z</b></a>"));
    EXPECT_EQ(xml.GetNodeText("b"), "xyz");
    EXPECT_EQ(xml.GetNodeText("missing"), "");
    // A malformed path reads as empty text, just like a missing node.
    EXPECT_EQ(xml.GetNodeText("[[bad"), "");
    EXPECT_FALSE(xml.SelectNodes("missing"));
}

TEST(XmlTest, UnparsableTextFails) {
    CMyXml xml;
    EXPECT_FALSE(xml.LoadXml("<a><b></a>"));
    EXPECT_FALSE(xml.LoadXml(""));
    EXPECT_FALSE(xml.LoadXml(nullptr));
    EXPECT_FALSE(xml.SelectNodes("//a"));
    EXPECT_EQ(xml.GetNodeText("a"), "");
    EXPECT_EQ(xml.NextNode(0), nullptr);
}

TEST(XmlTest, Builders) {
    const std::vector<std::string> tags{"UID", "Tx"};
    const std::vector<std::string> values{"42", "aGk="};
    EXPECT_EQ(CMyXml::BuildLogXml(tags, values, 2), "<Log><UID>42</UID><Tx>aGk=</Tx></Log>");
    EXPECT_EQ(CMyXml::BuildLogXml(tags, values, 0), "<Log></Log>");
    // A count above the number of pairs is cut to it: 5 still writes two.
    EXPECT_EQ(CMyXml::BuildLogXml(tags, values, 5), "<Log><UID>42</UID><Tx>aGk=</Tx></Log>");
    EXPECT_EQ(CMyXml::BuildVoiceXml(tags, values, 1), "<voice><head><UID>42</UID></head></voice>");
    CMyXml xml;
    ASSERT_TRUE(xml.LoadXml(CMyXml::BuildLogXml(tags, values, 2).c_str()));
    EXPECT_EQ(xml.GetNodeText("Tx"), "aGk=");
}

}  // namespace
