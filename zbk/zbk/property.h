#pragma once

#include <array>
#include <type_traits>
#include <utility>
#include <vector>

namespace zbk {

class property;
using property_vector = std::vector<property*>;

// A setting handed to a call as part of a list. Each property object has a process-unique id
// by which the receiver recognises it; the values live in the object itself.
class property {
public:
    property();
    property(const property&) = delete;
    property& operator=(const property&) = delete;

    int id() const { return id_; }

    // (a, b) makes the list {a, b}.
    property_vector operator,(property& other);

private:
    const int id_;
};

// True when `p` is the property `q`.
bool operator==(const property* p, const property& q);

// (list, c) appends c; (list, other list) joins both.
property_vector operator,(property_vector list, property& p);
property_vector operator,(property_vector list, const property_vector& more);

inline property_vector _convert_to_property_vector(property& p)
{
    return property_vector { &p };
}

inline property_vector _convert_to_property_vector(property_vector list)
{
    return list;
}

inline property_vector make_property_vector()
{
    return property_vector {};
}

// A property with N values of type T. Calling it stores the values and yields the object.
template <typename T, int N> class property_type : public property {
public:
    template <typename... A> property_type& operator()(A&&... values)
    {
        static_assert(sizeof...(A) == N, "wrong number of values for this property");
        values_ = std::array<T, N> { { T(std::forward<A>(values))... } };
        return *this;
    }

    const T& value(int i = 0) const { return values_[static_cast<std::size_t>(i)]; }

private:
    std::array<T, N> values_ {};
};

// A property without a value: a flag.
template <> class property_type<void, 1> : public property {
};

template <typename L>
struct is_property_list : std::integral_constant<bool,
                              std::is_base_of<property, std::decay_t<L>>::value
                                  || std::is_same<std::decay_t<L>, property_vector>::value> {
};

// Joins lists given one after another into one list, in argument order.
inline property_vector join_property_lists()
{
    return property_vector {};
}

template <typename First, typename... Rest>
property_vector join_property_lists(First&& first, Rest&&... rest)
{
    property_vector joined = _convert_to_property_vector(std::forward<First>(first));
    property_vector tail = join_property_lists(std::forward<Rest>(rest)...);
    joined.insert(joined.end(), tail.begin(), tail.end());
    return joined;
}

} // namespace zbk
