// Collects the names an item lists for inspection, in order.
#pragma once

#include "items/Inspect.h"
#include "items/Matter.h"

#include <string>
#include <vector>

class FieldNames : public TFieldVisitor {
public:
    std::vector<std::string> Names;
    void Field(const char* name, bool) override { Names.emplace_back(name); }
    void Field(const char* name, int) override { Names.emplace_back(name); }
    void Field(const char* name, Extended) override { Names.emplace_back(name); }
    void Colour(const char* name, TColor) override { Names.emplace_back(name); }
    void Field(const char* name, const std::string&) override { Names.emplace_back(name); }
    void Field(const char* name, const TMatterial&) override { Names.emplace_back(name); }
    void Link(const char* name, const TControl*) override { Names.emplace_back(name); }
};
