// Collects the names an item lists for inspection, in order.
#pragma once

#include "items/Inspect.h"
#include "items/Matter.h"

#include <string>
#include <vector>

// Every overload notes just the name, in call order, and leaves the value, the flag and the
// callbacks alone, so listing an item through it changes nothing in the item. Names is not emptied
// between listings; use a new object for each.
class FieldNames : public TFieldVisitor {
public:
    std::vector<std::string> Names;
    void Field(const char* name, bool&) override { Names.emplace_back(name); }
    void Field(const char* name, int&) override { Names.emplace_back(name); }
    void Field(const char* name, std::uint8_t&) override { Names.emplace_back(name); }
    void Field(const char* name, Extended&) override { Names.emplace_back(name); }
    void Field(const char* name, TMatterial&) override { Names.emplace_back(name); }
    void Shown(const char* name, bool) override { Names.emplace_back(name); }
    void Link(const char* name, TControl*, const std::function<bool(TControl*)>&) override { Names.emplace_back(name); }
    void Timer(const char* name, TTimer*&, const std::function<void()>&) override { Names.emplace_back(name); }
};
