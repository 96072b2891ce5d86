// The names of a parameterised suite's cases, the same in every build and
// run: gtest prints a value it cannot show as the bytes of the object
// (padding and pointers included), and ctest's discovery used to take that
// text into the test's name, so names changed from one configure to the
// next. The discovery now takes gtest's names alone (NO_PRETTY_VALUES in
// tests/CMakeLists.txt); every parameterised suite gives its cases names.
//
//   INSTANTIATE_TEST_SUITE_P(Table, Suite, ::testing::ValuesIn(kCases), izav::test::CaseName);
//
// A case is named by its `name`, `what`, `label` or `text` member where it
// has one (a text), else by the value as gtest prints it where that is no
// byte dump, and always ends in its index, so two cases never share a name.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace izav::test {

struct CaseNameFn {
    template <class T> std::string operator()(const ::testing::TestParamInfo<T>& info) const {
        return Clean(Describe(info.param)) + "_" + std::to_string(info.index);
    }

private:
    static constexpr size_t kLongest = 40;

    static std::string Text(const char* text) { return text ? text : ""; }
    static std::string Text(std::string_view text) { return std::string(text); }

    template <class T> static std::string Describe(const T& value) {
        if constexpr (requires { Text(value.name); })
            return Text(value.name);
        else if constexpr (requires { Text(value.what); })
            return Text(value.what);
        else if constexpr (requires { Text(value.label); })
            return Text(value.label);
        else if constexpr (requires { Text(value.text); })
            return Text(value.text);
        else {
            const std::string printed = ::testing::PrintToString(value);
            return printed.find("-byte object <") == std::string::npos &&
                           printed.find("0x") == std::string::npos
                       ? printed
                       : std::string("case");
        }
    }

    // Letters, digits and '_' only, as gtest wants them; never empty.
    static std::string Clean(const std::string& text) {
        std::string name;
        for (unsigned char c : text) {
            if (name.size() >= kLongest)
                break;
            if (std::isalnum(c))
                name += static_cast<char>(c);
            else if (!name.empty() && name.back() != '_')
                name += '_';
        }
        while (!name.empty() && name.back() == '_')
            name.pop_back();
        return name.empty() ? std::string("case") : name;
    }
};

inline constexpr CaseNameFn CaseName{};

} // namespace izav::test
