#include "services/guests/guests_repository.h"

#include "services/cloud/interceptor_http_client.h"

namespace zelmora::guests {

GuestsRepository::GuestsRepository() : _client(std::make_unique<cloud::InterceptorHttpClient>()) {}
GuestsRepository::GuestsRepository(std::unique_ptr<cloud::InterceptorHttpClient> client)
    : _client(std::move(client)) {}
GuestsRepository::~GuestsRepository() = default;

void GuestsRepository::close() { _client->close(); }

}  // namespace zelmora::guests
