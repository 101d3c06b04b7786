#include "disc_layout.h"

#include <algorithm>

namespace {

constexpr uint32_t PREGAP_SECTORS = 150;

bool place_movies(const Options& options, std::vector<Movie>& movies, uint64_t& end,
                  std::string& error) {
    uint64_t next_at = 16;
    for (size_t i = 0; i < options.movies.size(); ++i) {
        const MovieRequest& request = options.movies[i];
        Movie movie = movie_from_request(request, uint32_t(i + 1));
        uint64_t at = request.at_given ? request.at : next_at;
        if (at + movie_sectors(movie) > uint64_t(MAX_DISC_SECTORS)) {
            error = "movie " + std::to_string(i + 1) + " does not fit on a CD (it would end at sector " +
                    std::to_string(at + movie_sectors(movie)) + " of the data track)";
            return false;
        }
        movie.at = uint32_t(at);
        next_at = at + movie_sectors(movie);
        movies.push_back(std::move(movie));
    }
    std::vector<size_t> order(movies.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return movies[a].at < movies[b].at; });
    end = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        const Movie& m = movies[order[k]];
        if (k > 0) {
            const Movie& prev = movies[order[k - 1]];
            if (prev.at + movie_sectors(prev) > m.at) {
                size_t a = std::min(order[k - 1], order[k]) + 1;
                size_t b = std::max(order[k - 1], order[k]) + 1;
                error = "movies " + std::to_string(a) + " and " + std::to_string(b) +
                        " overlap (sector " + std::to_string(m.at) + ")";
                return false;
            }
        }
        end = std::max<uint64_t>(end, m.at + movie_sectors(m));
    }
    return true;
}

}  // namespace

bool layout_disc(const Options& options, DiscLayout& layout, std::string& error) {
    uint64_t movies_end = 0;
    if (!place_movies(options, layout.movies, movies_end, error)) return false;
    uint64_t data_length = std::max<uint64_t>({movies_end, options.data_sectors, 1});

    bool iso = options.format == ImageFormat::iso;
    uint32_t lead = iso ? 0 : options.lead_audio;
    uint32_t tail = iso ? 0 : options.tail_audio;
    uint64_t total = lead + data_length + tail;
    bool has_pregap = lead > 0 && options.pregap != PregapKind::none;
    if (has_pregap) total += PREGAP_SECTORS;
    if (total > uint64_t(MAX_DISC_SECTORS)) {
        error = "the disc would take " + std::to_string(total) + " sectors, more than the " +
                std::to_string(MAX_DISC_SECTORS) + " a CD can address";
        return false;
    }

    int64_t lsn = 0;
    int number = 1;
    if (lead > 0) {
        Track t;
        t.number = number++;
        t.audio = true;
        t.start = lsn;
        t.length = lead;
        layout.tracks.push_back(t);
        lsn += lead;
    }
    Track data;
    data.number = number++;
    if (has_pregap) {
        data.pregap = PREGAP_SECTORS;
        data.pregap_stored = options.pregap == PregapKind::stored;
        lsn += PREGAP_SECTORS;
    }
    data.start = lsn;
    data.length = uint32_t(data_length);
    layout.data_track = layout.tracks.size();
    layout.tracks.push_back(data);
    lsn += data_length;
    if (tail > 0) {
        Track t;
        t.number = number++;
        t.audio = true;
        t.start = lsn;
        t.length = tail;
        layout.tracks.push_back(t);
        lsn += tail;
    }
    layout.leadout = lsn;
    return true;
}

int64_t movie_block(const DiscLayout& layout, const Movie& movie) {
    return layout.tracks[layout.data_track].start + movie.at;
}
