/*
 * Parses XML text with libxml2, answers XPath queries on it, and builds flat records as plain
 * text. LoadXml makes the tree, SelectNodes fills the node list and NextNode walks it, which also
 * moves the current node that later expressions start from. The tree belongs to the object, so
 * node pointers into it end with the next LoadXml or the destructor.
 */
#include "protocol/base/CMyXml.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

std::string buildRecord(const char* open, const char* close, const std::vector<std::string>& tags,
                        const std::vector<std::string>& values, int nCount) {
    std::string out = open;
    // The smallest of the three limits wins: nCount 3 with two tags and five values writes two
    // pairs, and a negative nCount writes none.
    const size_t count = std::min({nCount < 0 ? size_t{0} : static_cast<size_t>(nCount), tags.size(), values.size()});
    for (size_t i = 0; i < count; ++i) {
        out += '<';
        out += tags[i];
        out += '>';
        out += values[i];
        out += "</";
        out += tags[i];
        out += '>';
    }
    out += close;
    return out;
}

}  // namespace

CMyXml::CMyXml() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

CMyXml::~CMyXml() { Free(); }

void CMyXml::Free() {
    if (m_pDocument != nullptr) xmlFreeDoc(m_pDocument);
    m_pDocument = nullptr;
    m_pTopNode = nullptr;
    m_pCurrentNode = nullptr;
    m_nodes.clear();
    m_nPosition = 0;
}

bool CMyXml::LoadXml(const char* szXml) {
    // Comes before the checks, so a failed load also leaves no document.
    Free();
    if (szXml == nullptr) return false;
    const size_t length = std::strlen(szXml);
    if (length > static_cast<size_t>(INT32_MAX)) return false;
    xmlDocPtr doc = xmlReadMemory(szXml, static_cast<int>(length), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr) return false;
    m_pDocument = doc;
    m_pTopNode = xmlDocGetRootElement(doc);
    return true;
}

std::vector<xmlNodePtr> CMyXml::Evaluate(const char* szXPath) {
    std::vector<xmlNodePtr> result;
    xmlNodePtr context = m_pCurrentNode != nullptr ? m_pCurrentNode : m_pTopNode;
    if (context == nullptr || szXPath == nullptr || context->doc == nullptr) return result;
    xmlXPathContextPtr xpath = xmlXPathNewContext(context->doc);
    if (xpath == nullptr) return result;
    // Relative expressions start at this node; one beginning with a slash still starts at the
    // document.
    xpath->node = context;
    xmlNodePtr root = xmlDocGetRootElement(context->doc);
    if (root != nullptr) {
        // Of the document's own prefixes, only those declared on the root element become known to
        // the expression; a default namespace has no prefix and is skipped.
        for (xmlNsPtr ns = root->nsDef; ns != nullptr; ns = ns->next)
            if (ns->prefix != nullptr) xmlXPathRegisterNs(xpath, ns->prefix, ns->href);
    }
    xmlXPathObjectPtr object = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(szXPath), xpath);
    if (object != nullptr) {
        if (object->type == XPATH_NODESET && object->nodesetval != nullptr) {
            for (int i = 0; i < object->nodesetval->nodeNr; ++i) result.push_back(object->nodesetval->nodeTab[i]);
        }
        xmlXPathFreeObject(object);
    }
    xmlXPathFreeContext(xpath);
    return result;
}

bool CMyXml::SelectNodes(const char* szXPath) {
    // m_nPosition stays: after three steps through an old list, the walk of the new one begins at
    // its fourth node unless NextNode(1) rewinds it.
    m_nodes = Evaluate(szXPath);
    return !m_nodes.empty();
}

xmlNodePtr CMyXml::NextNode(int nReset) {
    if (nReset == 1) {
        m_nPosition = 0;
        return m_pCurrentNode;
    }
    // Past the end the current node stays cleared, so later expressions start from the top node
    // again.
    m_pCurrentNode = nullptr;
    if (m_nPosition < m_nodes.size()) {
        m_pCurrentNode = m_nodes[m_nPosition++];
        return m_pCurrentNode;
    }
    return nullptr;
}

std::string CMyXml::GetNodeText(const char* szXPath) {
    const std::vector<xmlNodePtr> nodes = Evaluate(szXPath);
    if (nodes.empty()) return {};
    // libxml2 returns a newly allocated copy here, which has to be released with xmlFree once the
    // text is taken.
    xmlChar* content = xmlNodeGetContent(nodes.front());
    if (content == nullptr) return {};
    std::string text(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return text;
}

std::string CMyXml::BuildLogXml(const std::vector<std::string>& tags, const std::vector<std::string>& values,
                                int nCount) {
    return buildRecord("<Log>", "</Log>", tags, values, nCount);
}

std::string CMyXml::BuildVoiceXml(const std::vector<std::string>& tags, const std::vector<std::string>& values,
                                  int nCount) {
    return buildRecord("<voice><head>", "</head></voice>", tags, values, nCount);
}
