/*
 * Checks the shape of an AA tree by one recursive descent from its root, and gives the tests small
 * helpers to read a view into a vector and to recognise a container error by the start of its
 * text. The descent hands each node the key bounds set by its ancestors and returns the nodes it
 * met, so that the total can be compared with the tree's own count.
 */
#include "Containers_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

int CheckSubtree(TCAATree& Tree, int32_t H, int32_t Parent, const int32_t* Low, const int32_t* High) {
    if (H == -1)
        return 0;
    // Handle -1 may be read too: CheckTree has tested that its level is 0, so a leaf on level 1
    // passes the child rules unaided.
    const TCAATree::TLinks Node = Tree.Links(H);
    const TCAATree::TLinks Left = Tree.Links(Node.Left);
    const TCAATree::TLinks Right = Tree.Links(Node.Right);
    EXPECT_EQ(Node.Parent, Parent);
    int32_t Key;
    std::memcpy(&Key, Tree.Get(H), 4);
    if (Low) {
        EXPECT_LT(*Low, Key);
    }
    if (High) {
        EXPECT_LT(Key, *High);
    }
    EXPECT_EQ(Left.Level, Node.Level - 1) << "left child one level down";
    EXPECT_TRUE(Right.Level == Node.Level || Right.Level == Node.Level - 1);
    if (Node.Right != -1) {
        EXPECT_LT(Tree.Links(Right.Right).Level, Node.Level) << "no two right horizontal links";
    }
    if (Node.Level > 1) {
        EXPECT_TRUE(Node.Left != -1 && Node.Right != -1);
    }
    return 1 + CheckSubtree(Tree, Node.Left, H, Low, &Key) + CheckSubtree(Tree, Node.Right, H, &Key, High);
}

} // namespace

void CheckTree(TCAATree& Tree) {
    EXPECT_EQ(Tree.Links(-1).Level, 0);
    EXPECT_EQ(CheckSubtree(Tree, Tree.RootHandle(), -1, nullptr, nullptr), Tree.Count());
}

std::vector<int32_t> Walk(const TTInteger& View, bool Backwards) {
    std::vector<int32_t> Seen;
    for (int32_t H = Backwards ? View.Last() : View.First(); H != -1; Backwards ? View.Prev(H) : View.Next(H))
        Seen.push_back(View.GetItem(H));
    return Seen;
}

bool RaisesContainerError(const std::function<void()>& Call, const std::string& Message) {
    try {
        Call();
    } catch (const EContainerError& E) {
        // A prefix is enough, since the text may go on with details.
        return std::string(E.what()).rfind(Message, 0) == 0;
    }
    return false;
}
