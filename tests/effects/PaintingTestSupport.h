// Names of the painting tests' table cases: the words of a case's `what` as one identifier.
#pragma once
#include <cctype>
#include <string>

namespace painttest {

struct CaseName {
    template <class Info>
    std::string operator()(const Info& info) const
    {
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name + "_" + std::to_string(info.index);
    }
};

} // namespace painttest
