#pragma once
// Reader and builder of the XML records carried by the chat protocol: parse a payload,
// select nodes by XPath, walk them one by one, read child texts by name; build the flat
// records the requests carry. Lives on a handler's stack for one message.

#include <libxml/tree.h>

#include <string>
#include <vector>

class CMyXml {
public:
    CMyXml();
    virtual ~CMyXml();
    CMyXml(const CMyXml&) = delete;
    CMyXml& operator=(const CMyXml&) = delete;

    // Parses the zero-terminated text. False (no document) when it does not parse. A second
    // load replaces the first document and forgets its nodes.
    bool LoadXml(const char* szXml);

    // Evaluates the expression from the current node (else the top node) and replaces the
    // node list with the result; true when it is not empty. The walk position is kept.
    bool SelectNodes(const char* szXPath);

    // nReset 1: rewinds the walk and returns the current node unchanged. Otherwise makes the
    // next node of the list current and returns it, or null after the last one.
    xmlNodePtr NextNode(int nReset);

    // Text content of the first node the expression selects from the current node (else the
    // top node), or an empty text.
    std::string GetNodeText(const char* szXPath);

    // "<Log><tag>value</tag>...</Log>" of the first nCount pairs (values copied verbatim).
    static std::string BuildLogXml(const std::vector<std::string>& tags, const std::vector<std::string>& values,
                                   int nCount);
    // The same between "<voice><head>" and "</head></voice>".
    static std::string BuildVoiceXml(const std::vector<std::string>& tags, const std::vector<std::string>& values,
                                     int nCount);

private:
    std::vector<xmlNodePtr> Evaluate(const char* szXPath);
    void Free();

    xmlDocPtr m_pDocument = nullptr;
    xmlNodePtr m_pTopNode = nullptr;
    xmlNodePtr m_pCurrentNode = nullptr;
    std::vector<xmlNodePtr> m_nodes;
    unsigned m_nPosition = 0;
};
