#pragma once

#include <string>

// One entry of a host menu that opens a view of the plug-in. Texts are
// 8-bit; the view name identifies the entry.
class ZuHostMenuItem
{
public:
    ZuHostMenuItem(int tag, const std::string& title, const std::string& text1,
                   const std::string& text2, const std::string& text3, const std::string& viewName);

    const std::string& title() const { return m_title; }
    const std::string& viewName() const { return m_viewName; }
    int tag() const { return m_tag; }
    // The entry's place in a host menu; -1 until a host gives one.
    int index() const { return m_index; }

    const std::string& command() const { return m_command; }
    void setCommand(const std::string& command) { m_command = command; }

    // The entry's flag byte, 0 from construction.
    bool flag() const { return m_flag != 0; }
    void setFlag(bool flag) { m_flag = flag ? 1 : 0; }

private:
    static constexpr int kNoIndex = -1;

    std::string m_title;
    std::string m_extra1;
    std::string m_extra2;
    std::string m_text1;
    std::string m_text2;
    std::string m_text3;
    std::string m_viewName;
    std::string m_command;
    int m_tag = 0;
    int m_index = kNoIndex;
    unsigned char m_flag = 0;
};
