// A bound on how deeply the elements of an XML text nest, checked before the text is parsed: the
// parser descends one level of recursion per element, so a text of some hundred thousand nested
// elements would exhaust the stack. Skin descriptions and templates are edited by users.
#pragma once
#include <string_view>

// The deepest nesting a document may have; the program's own documents stay below ten.
constexpr int kMaxXmlNesting = 256;

// Where an element first opens a level deeper than the limit.
struct XmlPosition {
    int row = 0;    // line, from 1
    int column = 0; // from 1
};

// True when an element of the text opens a level deeper than `limit`; `where` then tells the
// position of its "<". The scan reads the markup as the parser does: comments, CDATA sections,
// declarations and other "<!" or "<?" blocks open no level, empty-element tags ("<a/>") neither, and
// a ">" inside a quoted attribute value does not end its tag. The text ends at a NUL character.
bool xmlNestingExceeds(std::string_view text, int limit, XmlPosition& where);
