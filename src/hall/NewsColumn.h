/*
 * Holds one tab's name, type, category id, loaded rows and page number as plain values; nothing
 * here loads rows or turns pages, so the caller keeps rows and page in step.
 */
#pragma once
// One column of a row of column tabs: a named list with its own paging state. The hall keeps
// one per room category.

#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class NewsColumn {
public:
    // The new column starts with no rows and page 0.
    static std::shared_ptr<NewsColumn> initWithNameOfTypeWithId(std::string name, int32_t type,
                                                                std::string categoryId) {
        auto column = std::make_shared<NewsColumn>();
        column->m_name = std::move(name);
        column->m_type = type;
        column->m_categoryId = std::move(categoryId);
        return column;
    }

    int32_t type() const { return m_type; }
    void setType(int32_t v) { m_type = v; }
    const std::string& name() const { return m_name; }
    void setName(std::string v) { m_name = std::move(v); }
    const std::string& categoryId() const { return m_categoryId; }
    void setCategoryId(std::string v) { m_categoryId = std::move(v); }
    // Gives the live list, so callers can append a further page in place.
    std::vector<platform::Value>& array() { return m_array; }
    const std::vector<platform::Value>& array() const { return m_array; }
    // Replaces all rows but leaves the page number; a caller starting over must also call setPage.
    void setArray(std::vector<platform::Value> v) { m_array = std::move(v); }
    uint32_t page() const { return m_page; }
    void setPage(uint32_t v) { m_page = v; }

private:
    int32_t m_type = 0;
    std::string m_name;
    std::string m_categoryId;
    std::vector<platform::Value> m_array;
    uint32_t m_page = 0;
};
