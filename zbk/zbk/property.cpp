/*
 * Numbers property objects from one shared counter and builds the pointer lists that the comma
 * operators chain.
 */
#include "zbk/property.h"

#include <atomic>

namespace zbk {

namespace {

int next_property_id()
{
    static std::atomic<int> counter { 0 };
    // Counts from 1; the atomic increment keeps ids distinct even when threads construct
    // properties at once.
    return ++counter;
}

} // namespace

property::property()
    : id_(next_property_id())
{
}

property_vector property::operator,(property&other)
{
    return property_vector { this, &other };
}

bool operator==(const property* p, const property& q)
{
    // A null pointer equals no property.
    return p && p->id() == q.id();
}

property_vector operator,(property_vector list, property& p)
{
    list.push_back(&p);
    return list;
}

property_vector operator,(property_vector list, const property_vector& more)
{
    list.insert(list.end(), more.begin(), more.end());
    return list;
}

} // namespace zbk
