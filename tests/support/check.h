// Kestrov — a small test harness for the parts that link no toolkit.
//
// TEST_CASE(name) { ... } defines a case; CHECK(condition) and
// CHECK_EQ(actual, expected) record a failure and go on; REQUIRE(...) ends the
// case. SKIP("why") ends the case as skipped. Each executable gets its main()
// from check_main.cpp, which runs every case, prints one line per failure or
// skip and a closing "N passed, N failed, N skipped" line, and exits 1 when a
// case failed.

#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace Kestrov::Testing {

struct SkipCase {
    std::string reason;
};
struct AbortCase {};

void Register(const char* name, std::function<void()> body);
void Fail(const char* file, int line, const std::string& what);

// A value as a failure message shows it: strings quoted with their control
// characters and other bytes escaped, so that a stray CR is seen.
std::string Show(std::string_view text);
std::string Show(std::u16string_view text);
std::string Show(std::wstring_view text);
template <typename T> std::string Show(const T& value) {
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return Show(std::string_view(value));
    } else if constexpr (std::is_convertible_v<const T&, std::u16string_view>) {
        return Show(std::u16string_view(value));
    } else if constexpr (std::is_convertible_v<const T&, std::wstring_view>) {
        return Show(std::wstring_view(value));
    } else if constexpr (requires { value.begin(), value.end(); }) {
        std::string shown = "{";
        for (const auto& element : value)
            shown += (shown.size() > 1 ? ", " : "") + Show(element);
        return shown + "}";
    } else if constexpr (std::is_same_v<T, char32_t> || std::is_same_v<T, char16_t>) {
        return "U+" + std::to_string(static_cast<unsigned long>(value));
    } else if constexpr (std::is_enum_v<T>) {
        return std::to_string(static_cast<long long>(value));
    } else {
        std::ostringstream out;
        out << value;
        return out.str();
    }
}

template <typename A, typename E>
bool CheckEqual(const A& actual, const E& expected, const char* file, int line,
                const char* expression) {
    if (actual == expected)
        return true;
    Fail(file, line,
         std::string(expression) + "\n    actual:   " + Show(actual) +
             "\n    expected: " + Show(expected));
    return false;
}

struct Registrar {
    Registrar(const char* name, std::function<void()> body) { Register(name, std::move(body)); }
};

} // namespace Kestrov::Testing

#define KESTROV_JOIN2(a, b) a##b
#define KESTROV_JOIN(a, b) KESTROV_JOIN2(a, b)

#define TEST_CASE(name)                                                                            \
    static void KESTROV_JOIN(TestBody, __LINE__)();                                                \
    static const ::Kestrov::Testing::Registrar KESTROV_JOIN(testRegistrar, __LINE__){              \
        name, KESTROV_JOIN(TestBody, __LINE__)};                                                   \
    static void KESTROV_JOIN(TestBody, __LINE__)()

#define CHECK(condition)                                                                           \
    ((condition) ? true : (::Kestrov::Testing::Fail(__FILE__, __LINE__, #condition), false))

#define CHECK_EQ(actual, expected)                                                                 \
    ::Kestrov::Testing::CheckEqual((actual), (expected), __FILE__, __LINE__,                       \
                                   #actual " == " #expected)

#define REQUIRE(condition)                                                                         \
    do {                                                                                           \
        if (!CHECK(condition))                                                                     \
            throw ::Kestrov::Testing::AbortCase{};                                                 \
    } while (false)

#define REQUIRE_EQ(actual, expected)                                                               \
    do {                                                                                           \
        if (!CHECK_EQ(actual, expected))                                                           \
            throw ::Kestrov::Testing::AbortCase{};                                                 \
    } while (false)

#define SKIP(reason)                                                                               \
    throw ::Kestrov::Testing::SkipCase {                                                           \
        reason                                                                                     \
    }

// Runs a table of cases: each row is checked with its name in the failure.
#define CHECK_ROW(row, check)                                                                      \
    do {                                                                                           \
        ::Kestrov::Testing::CurrentRow rowGuard(row);                                              \
        check;                                                                                     \
    } while (false)

namespace Kestrov::Testing {

// Names the row of a table that the failures being recorded belong to.
class CurrentRow {
  public:
    explicit CurrentRow(std::string_view name);
    ~CurrentRow();

  private:
    std::string previous_;
};

} // namespace Kestrov::Testing
