#pragma once

// Base of the small value types that hold one int (a kind, a mode, a step). They convert to
// and from int freely, yet stay distinct types so that signals and QVariant tell them apart.
class IntValue {
public:
    constexpr IntValue(int value = 0) noexcept
        : m_value(value)
    {
    }
    constexpr operator int() const noexcept { return m_value; }
    constexpr int value() const noexcept { return m_value; }

private:
    int m_value;
};
