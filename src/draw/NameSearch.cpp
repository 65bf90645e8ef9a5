#include "NameSearch.h"

#include <algorithm>
#include <numeric>

NameSearch::NameSearch(DrawMatching& matching) : m_matching(matching), m_names(matching.nameCount())
{
    const int k = m_names;
    m_giverCount.resize(k);
    m_poolCount.resize(k);
    for (int id = 0; id < k; ++id) {
        m_giverCount[id] = matching.giverCount(id);
        m_poolCount[id] = matching.poolCount(id);
    }
    m_open.assign(std::size_t(k) * k, 0);
    for (int g = 0; g < k; ++g) {
        if (m_giverCount[g] == 0)
            continue;
        for (int h = 0; h < k; ++h)
            m_open[std::size_t(g) * k + h] = m_poolCount[h] > 0 && matching.allowed(g, h);
    }
    m_spare.assign(k, 0);
    for (int g = 0; g < k; ++g) {
        if (m_giverCount[g] == 0)
            continue;
        m_spare[g] = -m_giverCount[g];
        for (int h = 0; h < k; ++h) {
            if (open(g, h))
                m_spare[g] += m_poolCount[h];
        }
    }
    m_deficitAt = std::size_t(k) * k;
    m_roomAt = m_deficitAt + k;
    m_state.assign(m_roomAt + k, 0);
    for (int id = 0; id < k; ++id) {
        m_state[m_deficitAt + id] = m_giverCount[id];
        m_state[m_roomAt + id] = m_poolCount[id];
    }
}

void NameSearch::set(int& cell, int value)
{
    m_changes.emplace_back(int(&cell - m_state.data()), cell);
    cell = value;
}

void NameSearch::close(int giver, int recipient)
{
    const std::size_t cell = std::size_t(giver) * m_names + recipient;
    m_open[cell] = 0;
    m_closed.push_back(int(cell));
    m_spare[giver] -= m_poolCount[recipient];
}

void NameSearch::undoTo(std::size_t stateMark, std::size_t closedMark)
{
    while (m_changes.size() > stateMark) {
        m_state[std::size_t(m_changes.back().first)] = m_changes.back().second;
        m_changes.pop_back();
    }
    while (m_closed.size() > closedMark) {
        const std::size_t cell = std::size_t(m_closed.back());
        m_open[cell] = 1;
        m_spare[cell / std::size_t(m_names)] += m_poolCount[cell % std::size_t(m_names)];
        m_closed.pop_back();
    }
}

// Places the draws still owed by `givers` along augmenting paths (a giver's draw moves to another name, whose
// former drawer moves on, until a name with room is reached), as many copies at a time as the path allows.
// Returns whether everything owed was placed; false also when cancelled.
bool NameSearch::augment(const std::vector<int>& givers)
{
    const int k = m_names;
    std::vector<int> reachedBy(k);   // per name in the hat: the giver whose open pair reached it
    std::vector<int> cameThrough(k); // per giver: the name it draws that led to it, or -1 for a root
    std::vector<char> seen(k);
    std::vector<int> queue;
    for (;;) {
        queue.clear();
        std::fill(reachedBy.begin(), reachedBy.end(), -1);
        std::fill(seen.begin(), seen.end(), 0);
        for (int g : givers) {
            if (deficit(g) > 0) {
                seen[g] = 1;
                cameThrough[g] = -1;
                queue.push_back(g);
            }
        }
        if (queue.empty())
            return true;
        // Where the scan of names starts differs from one path to the next, so that a draw is not always the same.
        const int offset = int((std::uint64_t(m_matching.nextRandom()) * unsigned(k)) >> 32);
        int end = -1;
        for (std::size_t head = 0; head < queue.size() && end < 0; ++head) {
            if (!m_matching.poll())
                return false;
            const int g = queue[head];
            for (int step = 0; step < k && end < 0; ++step) {
                const int h = (offset + step) % k;
                if (reachedBy[h] >= 0 || !open(g, h))
                    continue;
                reachedBy[h] = g;
                if (room(h) > 0) {
                    end = h;
                    break;
                }
                for (int other = 0; other < k; ++other) {
                    if (!seen[other] && flowOf(other, h) > 0) {
                        seen[other] = 1;
                        cameThrough[other] = h;
                        queue.push_back(other);
                    }
                }
            }
        }
        if (end < 0)
            return false;
        int amount = room(end);
        for (int h = end;;) {
            const int g = reachedBy[h];
            const int before = cameThrough[g];
            if (before < 0) {
                amount = std::min(amount, deficit(g));
                break;
            }
            amount = std::min(amount, flowOf(g, before));
            h = before;
        }
        set(room(end), room(end) - amount);
        for (int h = end;;) {
            const int g = reachedBy[h];
            set(flow(g, h), flow(g, h) + amount);
            const int before = cameThrough[g];
            if (before < 0) {
                set(deficit(g), deficit(g) - amount);
                break;
            }
            set(flow(g, before), flow(g, before) - amount);
            h = before;
        }
    }
}

// The groups `givers` falls apart into, after leaving out the pairs no complete draw can use. Nodes are the giver
// names, the names in the hat, and one node for the room left in the hat; the flow's residual graph joins them.
std::vector<std::vector<int>> NameSearch::split(const std::vector<int>& givers)
{
    const int k = m_names;
    const int nodes = 2 * k + 1;
    const int sink = 2 * k;
    // Successors of a node in the residual graph, computed on demand: a giver reaches the names it may draw, a name
    // reaches whoever draws it and, with room, the sink; the sink reaches every name someone draws.
    const auto successor = [&](int node, int index) -> int {
        if (node < k) {
            for (int h = index; h < k; ++h) {
                if (open(node, h))
                    return k + h;
            }
            return -1;
        }
        if (node < sink) {
            const int h = node - k;
            for (int g = index; g < k; ++g) {
                if (flowOf(g, h) > 0)
                    return g;
            }
            return index <= k && room(h) > 0 ? sink : -1;
        }
        for (int h = index; h < k; ++h) {
            if (m_poolCount[h] > 0 && room(h) < m_poolCount[h])
                return k + h;
        }
        return -1;
    };
    const auto nextIndex = [&](int node, int successorNode) {
        if (node < k)
            return successorNode - k + 1;
        if (node < sink)
            return successorNode == sink ? k + 1 : successorNode + 1;
        return successorNode - k + 1;
    };
    // Tarjan's strongly connected components, without recursion.
    std::vector<int> index(nodes, -1), low(nodes, 0), component(nodes, -1), stack, resume(nodes, 0);
    std::vector<char> onStack(nodes, 0);
    std::vector<int> callStack;
    int counter = 0;
    int components = 0;
    for (int start : givers) {
        if (index[start] >= 0)
            continue;
        callStack.push_back(start);
        index[start] = low[start] = counter++;
        stack.push_back(start);
        onStack[start] = 1;
        resume[start] = 0;
        while (!callStack.empty()) {
            const int node = callStack.back();
            const int next = successor(node, resume[node]);
            if (next >= 0) {
                resume[node] = nextIndex(node, next);
                if (index[next] < 0) {
                    index[next] = low[next] = counter++;
                    stack.push_back(next);
                    onStack[next] = 1;
                    resume[next] = 0;
                    callStack.push_back(next);
                } else if (onStack[next]) {
                    low[node] = std::min(low[node], index[next]);
                }
                continue;
            }
            callStack.pop_back();
            if (!callStack.empty())
                low[callStack.back()] = std::min(low[callStack.back()], low[node]);
            if (low[node] == index[node]) {
                for (;;) {
                    const int member = stack.back();
                    stack.pop_back();
                    onStack[member] = 0;
                    component[member] = components;
                    if (member == node)
                        break;
                }
                ++components;
            }
        }
    }
    // Pairs between parts carry nothing in any complete draw: leave them out.
    for (int g : givers) {
        // Each row of the tables walked counts as one step of work, here as in the search.
        m_matching.poll();
        m_matching.poll();
        for (int h = 0; h < k; ++h) {
            if (open(g, h) && component[g] != component[k + h])
                close(g, h);
        }
    }
    // Parts joined by a pair that may be drawn both ways belong together.
    std::vector<int> parent(components);
    std::iota(parent.begin(), parent.end(), 0);
    const auto find = [&parent](int x) {
        while (parent[x] != x)
            x = parent[x] = parent[parent[x]];
        return x;
    };
    for (int g : givers) {
        for (int h = 0; h < k; ++h) {
            if (open(g, h) && m_giverCount[h] > 0 && m_poolCount[g] > 0 && open(h, g) && component[h] >= 0)
                parent[find(component[g])] = find(component[h]);
        }
    }
    std::vector<int> groupOf(components, -1);
    std::vector<std::vector<int>> groups;
    for (int g : givers) {
        const int root = find(component[g]);
        if (groupOf[root] < 0) {
            groupOf[root] = int(groups.size());
            groups.emplace_back();
        }
        groups[groupOf[root]].push_back(g);
    }
    return groups;
}

NameSearch::Result NameSearch::settle(const std::vector<int>& givers)
{
    if (!m_matching.poll())
        return Result::Cancelled;
    const std::vector<long long>& spareOf = m_spare;
    const auto tightestConflict = [&](const std::vector<int>& among) {
        std::pair<int, int> best{-1, -1};
        long long bestSpare = 0;
        for (int a : among) {
            m_matching.poll();
            for (int b = 0; b < m_names; ++b) {
                if (flowOf(a, b) == 0 || m_giverCount[b] == 0 || flowOf(b, a) == 0)
                    continue;
                const long long tightness = std::min(spareOf[a], spareOf[b]);
                if (best.first < 0 || tightness < bestSpare) {
                    best = {a, b};
                    bestSpare = tightness;
                }
            }
        }
        return best;
    };
    if (tightestConflict(givers).first < 0)
        return Result::Found;
    const std::vector<std::vector<int>> groups = split(givers);
    if (groups.size() > 1) {
        for (const std::vector<int>& group : groups) {
            const Result result = settle(group);
            if (result != Result::Found)
                return result;
        }
        return Result::Found;
    }
    const auto [a, b] = tightestConflict(givers);
    // Keep the scarcer choice first: the more constrained of the two goes on drawing the other.
    const std::pair<int, int> splits[2] = {spare(a) <= spare(b) ? std::pair{b, a} : std::pair{a, b},
                                           spare(a) <= spare(b) ? std::pair{a, b} : std::pair{b, a}};
    for (const auto& [giver, recipient] : splits) {
        const std::size_t stateMark = m_changes.size();
        const std::size_t closedMark = m_closed.size();
        close(giver, recipient);
        const int moved = flow(giver, recipient);
        set(flow(giver, recipient), 0);
        set(deficit(giver), deficit(giver) + moved);
        set(room(recipient), room(recipient) + moved);
        if (augment(givers)) {
            const Result result = settle(givers);
            if (result != Result::Impossible)
                return result;
        }
        if (m_matching.cancelled())
            return Result::Cancelled;
        undoTo(stateMark, closedMark);
    }
    m_group = givers;
    return Result::Impossible;
}

NameSearch::Result NameSearch::run()
{
    m_group.clear();
    std::vector<int> givers;
    for (int g = 0; g < m_names; ++g) {
        if (m_giverCount[g] > 0)
            givers.push_back(g);
    }
    // Start from the matching, which already serves everybody.
    for (int u = 0; u < m_matching.givers(); ++u) {
        const int g = m_matching.giverName(u);
        const int h = m_matching.slotName(m_matching.matchOfGiver(u));
        ++flow(g, h);
        --deficit(g);
        --room(h);
    }
    if (!augment(givers)) {
        if (m_matching.cancelled())
            return Result::Cancelled;
        m_group = givers;
        return Result::Impossible;
    }
    const Result result = settle(givers);
    if (result == Result::Found) {
        m_group.clear();
        writeBack();
    }
    return result;
}

// Turns the flow into a draw for every giver position: each name's copies take their recipients in random order.
void NameSearch::writeBack()
{
    std::vector<std::size_t> nextSlot(m_names, 0);
    std::vector<int> slotOfGiver(m_matching.givers(), -1);
    for (int g = 0; g < m_names; ++g) {
        if (m_giverCount[g] == 0)
            continue;
        std::vector<int> copies = m_matching.giversOf(g);
        m_matching.shuffle(copies);
        std::size_t next = 0;
        for (int h = 0; h < m_names; ++h) {
            for (int times = flowOf(g, h); times > 0; --times)
                slotOfGiver[copies[next++]] = m_matching.slotsOf(h)[nextSlot[h]++];
        }
    }
    m_matching.setMatching(slotOfGiver);
}
