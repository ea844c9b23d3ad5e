<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR">
<context>
    <name>App</name>
    <message>
        <source>Unknown failure</source>
        <translation>Bilinmeyen hata</translation>
    </message>
    <message>
        <source>No access code is set in &quot;%1&quot;. Set one with the command tvayarlar-config set-access-code</source>
        <translation>&quot;%1&quot; dosyasında erişim kodu yok. Lütfen tvayarlar-config set-access-code komutuyla bir kod belirleyin</translation>
    </message>
    <message>
        <source>Another copy of the program is already running in &quot;%1&quot;. Use that copy, or close it before starting the program again.</source>
        <translation>Programın başka bir kopyası &quot;%1&quot; içinde zaten çalışıyor. Lütfen o kopyayı kullanın ya da programı yeniden başlatmadan önce onu kapatın.</translation>
    </message>
</context>
<context>
    <name>Archive</name>
    <message>
        <source>Unknown archive error</source>
        <translation>Bilinmeyen arşiv hatası</translation>
    </message>
    <message>
        <source>The archive &quot;%1&quot; is encrypted; encrypted packages are not supported</source>
        <translation>&quot;%1&quot; arşivi şifreli; şifreli paketler desteklenmiyor</translation>
    </message>
    <message>
        <source>The entry &quot;%1&quot; of &quot;%2&quot; is encrypted; encrypted packages are not supported</source>
        <translation>&quot;%2&quot; arşivindeki &quot;%1&quot; girdisi şifreli; şifreli paketler desteklenmiyor</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Bellek yetersiz</translation>
    </message>
    <message>
        <source>No archive is open</source>
        <translation>Açık arşiv yok</translation>
    </message>
    <message>
        <source>Its entries do not match its headers</source>
        <translation>Girdileri başlıklarıyla uyuşmuyor</translation>
    </message>
    <message>
        <source>Its path leads outside the target folder</source>
        <translation>Yolu hedef klasörün dışına çıkıyor</translation>
    </message>
    <message>
        <source>Links are not extracted</source>
        <translation>Bağlantılar çıkarılmaz</translation>
    </message>
    <message>
        <source>It is not a regular file</source>
        <translation>Normal bir dosya değil</translation>
    </message>
    <message>
        <source>Its data ends early</source>
        <translation>Verisi erken bitiyor</translation>
    </message>
    <message>
        <source>Checksum error: CRC32</source>
        <translation>Sağlama toplamı hatası: CRC32</translation>
    </message>
    <message>
        <source>A header field cannot be read</source>
        <translation>Bir başlık alanı okunamıyor</translation>
    </message>
    <message>
        <source>A header field reaches past its header</source>
        <translation>Bir başlık alanı başlığının dışına taşıyor</translation>
    </message>
    <message>
        <source>An entry name is longer than 4096 bytes</source>
        <translation>Bir girdi adı 4096 bayttan uzun</translation>
    </message>
    <message>
        <source>An entry name holds a NUL byte</source>
        <translation>Bir girdi adında NUL baytı var</translation>
    </message>
    <message>
        <source>A header&apos;s extra area does not match its size</source>
        <translation>Bir başlığın ek alanı boyutuyla uyuşmuyor</translation>
    </message>
    <message>
        <source>It is not a RAR5 archive</source>
        <translation>RAR5 arşivi değil</translation>
    </message>
    <message>
        <source>It ends before its end-of-archive block</source>
        <translation>Arşiv sonu bloğundan önce bitiyor</translation>
    </message>
    <message>
        <source>A header has a size that is not allowed</source>
        <translation>Bir başlığın boyutu izin verilen dışında</translation>
    </message>
    <message>
        <source>An entry&apos;s data reaches past the end of the file</source>
        <translation>Bir girdinin verisi dosyanın sonunu aşıyor</translation>
    </message>
    <message>
        <source>Header CRC error</source>
        <translation>Başlık CRC hatası</translation>
    </message>
    <message>
        <source>It holds more than 100000 entries</source>
        <translation>100000 girdiden fazlasını içeriyor</translation>
    </message>
    <message>
        <source>Cannot extract &quot;%1&quot; from &quot;%2&quot;. %3</source>
        <translation>&quot;%2&quot; arşivinden &quot;%1&quot; çıkarılamıyor. %3</translation>
    </message>
    <message>
        <source>Cannot extract &quot;%1&quot; into &quot;%2&quot;. %3</source>
        <translation>&quot;%1&quot;, &quot;%2&quot; klasörüne çıkarılamıyor. %3</translation>
    </message>
    <message>
        <source>Another entry of the archive is named &quot;%1&quot;</source>
        <translation>Arşivde &quot;%1&quot; adlı başka bir girdi var</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a link in the target folder; nothing is written through links</source>
        <translation>&quot;%1&quot; hedef klasörde bir bağlantı; bağlantılar üzerinden hiçbir şey yazılmaz</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a folder</source>
        <translation>&quot;%1&quot; bir klasör</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a folder</source>
        <translation>&quot;%1&quot; bir klasör değil</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a regular file</source>
        <translation>&quot;%1&quot; normal bir dosya değil</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a valid file name on Windows</source>
        <translation>&quot;%1&quot; Windows&apos;ta geçerli bir dosya adı değil</translation>
    </message>
    <message>
        <source>Another entry of the archive, &quot;%1&quot;, differs from it only in letter case</source>
        <translation>Arşivdeki başka bir girdi, &quot;%1&quot;, bundan yalnızca büyük/küçük harf farkıyla ayrılıyor</translation>
    </message>
</context>
<context>
    <name>Config</name>
    <message>
        <source>%1.%2 has a value that is not allowed</source>
        <translation>%1.%2 için izin verilmeyen bir değer var</translation>
    </message>
    <message>
        <source>%1, line %2: %3</source>
        <translation>%1, satır %2: %3</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is too large for a configuration file</source>
        <translation>&quot;%1&quot; bir yapılandırma dosyası için çok büyük</translation>
    </message>
    <message>
        <source>unknown section [%1]</source>
        <translation>bilinmeyen bölüm [%1]</translation>
    </message>
    <message>
        <source>unknown key &quot;%1&quot; in [%2]</source>
        <translation>[%2] bölümünde bilinmeyen anahtar &quot;%1&quot;</translation>
    </message>
    <message>
        <source>There is no setting %1.%2</source>
        <translation>%1.%2 diye bir ayar yok</translation>
    </message>
    <message>
        <source>Users other than its owner can change the configuration file &quot;%1&quot;, and whoever changes it chooses the update server and its key. Make it writable by its owner only (chmod 600).</source>
        <translation>&quot;%1&quot; yapılandırma dosyasını sahibi dışındaki kullanıcılar da değiştirebilir; onu değiştiren, güncelleme sunucusunu ve anahtarını seçer. Lütfen dosyayı yalnızca sahibi yazabilecek şekilde ayarlayın (chmod 600).</translation>
    </message>
    <message>
        <source>The server URL must be an absolute http or https URL ending in &quot;/&quot;, such as https://updates.example/ (got &quot;%1&quot;)</source>
        <translation>Sunucu adresi &quot;/&quot; ile biten mutlak bir http veya https adresi olmalıdır, örneğin https://updates.example/ (verilen: &quot;%1&quot;)</translation>
    </message>
    <message>
        <source>access.code_hash is not an Argon2id hash; set the access code with the command tvayarlar-config set-access-code</source>
        <translation>access.code_hash bir Argon2id özeti değil; lütfen erişim kodunu tvayarlar-config set-access-code komutuyla belirleyin</translation>
    </message>
    <message>
        <source>http.ca_file must be an absolute path, or empty for the system&apos;s certificate store (got &quot;%1&quot;)</source>
        <translation>http.ca_file mutlak bir yol olmalı ya da sistemin sertifika deposu için boş bırakılmalıdır (verilen: &quot;%1&quot;)</translation>
    </message>
    <message>
        <source>ui.language must be &quot;tr&quot; or &quot;en&quot; (got &quot;%1&quot;)</source>
        <translation>ui.language &quot;tr&quot; veya &quot;en&quot; olmalıdır (verilen: &quot;%1&quot;)</translation>
    </message>
    <message>
        <source>The access code must not be empty</source>
        <translation>Erişim kodu boş olamaz</translation>
    </message>
    <message>
        <source>Not enough memory to hash the access code</source>
        <translation>Erişim kodunun özetini almak için bellek yetersiz</translation>
    </message>
    <message>
        <source>The update state file &quot;%1&quot; cannot be used: %2</source>
        <translation>&quot;%1&quot; güncelleme durumu dosyası kullanılamıyor: %2</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>satır %1: %2</translation>
    </message>
    <message>
        <source>line %1: installed.release is not a release number</source>
        <translation>satır %1: installed.release bir sürüm numarası değil</translation>
    </message>
    <message>
        <source>Release %1 is installed, but it could not be recorded in &quot;%2&quot;: %3</source>
        <translation>%1 sürümü kuruldu, ancak &quot;%2&quot; dosyasına kaydedilemedi: %3</translation>
    </message>
    <message>
        <source>The configuration file could not be read: %1</source>
        <translation>Yapılandırma dosyası okunamadı: %1</translation>
    </message>
</context>
<context>
    <name>ConfigText</name>
    <message>
        <source>a comment holds a control character</source>
        <translation>bir yorumda denetim karakteri var</translation>
    </message>
    <message>
        <source>unexpected text after the value</source>
        <translation>değerden sonra beklenmeyen metin var</translation>
    </message>
    <message>
        <source>quoted keys are not supported here</source>
        <translation>tırnak içindeki anahtarlar burada desteklenmiyor</translation>
    </message>
    <message>
        <source>a key name is expected</source>
        <translation>bir anahtar adı bekleniyor</translation>
    </message>
    <message>
        <source>multi-line strings are not supported here</source>
        <translation>çok satırlı dizeler burada desteklenmiyor</translation>
    </message>
    <message>
        <source>a string or an integer is expected</source>
        <translation>bir dize ya da tam sayı bekleniyor</translation>
    </message>
    <message>
        <source>a string is not closed on its line</source>
        <translation>bir dize kendi satırında kapatılmamış</translation>
    </message>
    <message>
        <source>a string holds a control character</source>
        <translation>bir dizede denetim karakteri var</translation>
    </message>
    <message>
        <source>a string holds an unknown escape sequence</source>
        <translation>bir dizede bilinmeyen bir kaçış dizisi var</translation>
    </message>
    <message>
        <source>a \u escape needs hexadecimal digits</source>
        <translation>bir \u kaçışı onaltılık rakamlar gerektirir</translation>
    </message>
    <message>
        <source>a \u escape names no Unicode character</source>
        <translation>bir \u kaçışı hiçbir Unicode karakterini belirtmiyor</translation>
    </message>
    <message>
        <source>an integer is expected</source>
        <translation>bir tam sayı bekleniyor</translation>
    </message>
    <message>
        <source>only decimal integers without leading zeros are supported here</source>
        <translation>burada yalnızca başında sıfır olmayan ondalık tam sayılar desteklenir</translation>
    </message>
    <message>
        <source>an integer is out of range</source>
        <translation>bir tam sayı aralığın dışında</translation>
    </message>
    <message>
        <source>only decimal integers are supported here</source>
        <translation>burada yalnızca ondalık tam sayılar desteklenir</translation>
    </message>
    <message>
        <source>arrays of tables are not supported here</source>
        <translation>tablo dizileri burada desteklenmiyor</translation>
    </message>
    <message>
        <source>dotted table names are not supported here</source>
        <translation>noktalı tablo adları burada desteklenmiyor</translation>
    </message>
    <message>
        <source>a table header is not closed with &quot;]&quot;</source>
        <translation>bir tablo başlığı &quot;]&quot; ile kapatılmamış</translation>
    </message>
    <message>
        <source>the table [%1] is defined twice</source>
        <translation>[%1] tablosu iki kez tanımlanmış</translation>
    </message>
    <message>
        <source>dotted keys are not supported here</source>
        <translation>noktalı anahtarlar burada desteklenmiyor</translation>
    </message>
    <message>
        <source>&quot;=&quot; is expected after a key</source>
        <translation>anahtardan sonra &quot;=&quot; bekleniyor</translation>
    </message>
    <message>
        <source>the key &quot;%1&quot; stands outside any table</source>
        <translation>&quot;%1&quot; anahtarı hiçbir tablonun içinde değil</translation>
    </message>
    <message>
        <source>the key &quot;%1&quot; is defined twice in [%2]</source>
        <translation>&quot;%1&quot; anahtarı [%2] içinde iki kez tanımlanmış</translation>
    </message>
    <message>
        <source>the line is not UTF-8 text</source>
        <translation>satır UTF-8 metin değil</translation>
    </message>
    <message>
        <source>a carriage return stands without a line feed</source>
        <translation>bir satır başı karakteri satır sonu olmadan duruyor</translation>
    </message>
</context>
<context>
    <name>ConfigTool</name>
    <message>
        <source>Access code: </source>
        <translation>Erişim kodu: </translation>
    </message>
    <message>
        <source>No access code on standard input</source>
        <translation>Standart girdide erişim kodu yok</translation>
    </message>
    <message>
        <source>not set</source>
        <translation>belirlenmedi</translation>
    </message>
    <message>
        <source>file: %1
</source>
        <translation>dosya: %1
</translation>
    </message>
    <message>
        <source>access code: %1
</source>
        <translation>erişim kodu: %1
</translation>
    </message>
    <message>
        <source>set</source>
        <translation>belirlendi</translation>
    </message>
    <message>
        <source>not set (the system&apos;s certificates)</source>
        <translation>belirlenmedi (sistemin sertifikaları)</translation>
    </message>
    <message>
        <source>not set (the system&apos;s language)</source>
        <translation>belirlenmedi (sistemin dili)</translation>
    </message>
    <message>
        <source>installed release: %1
</source>
        <translation>kurulu sürüm: %1
</translation>
    </message>
    <message>
        <source>none</source>
        <translation>yok</translation>
    </message>
    <message>
        <source>There is no run in the log &quot;%1&quot;.
</source>
        <translation>&quot;%1&quot; günlüğünde hiç çalışma yok.
</translation>
    </message>
    <message>
        <source>access code set in %1
</source>
        <translation>erişim kodu belirlendi: %1
</translation>
    </message>
    <message>
        <source>%1 trusted certificate(s) in %2
</source>
        <translation>%2 içinde güvenilen sertifika sayısı: %1
</translation>
    </message>
    <message>
        <source>tvayarlar-config: libsodium could not start
</source>
        <translation>tvayarlar-config: libsodium başlatılamadı
</translation>
    </message>
    <message>
        <source>usage: tvayarlar-config [--file PATH] COMMAND
  set-access-code        read the access code from standard input (one line)
  set-server-url URL     update server root URL, absolute http or https URL ending in &quot;/&quot;
  set-public-key KEY     minisign public key of the update publisher
  set-ca-file PATH       PEM certificates that are the only ones trusted for https
  set-proxy VALUE        http://host:port, or http://user@host:port with the password on
                         standard input (one line); none: no proxy; system: the system&apos;s
  set-language tr|en     the language of the programs, instead of the system&apos;s
  show                   print the settings (never the access code or its hash)
  log [--runs N]         print the log of the program&apos;s last run (or last N runs)
Default file: tvayarlar.toml beside the tvayarlar program in this command&apos;s folder.
</source>
        <translation>kullanım: tvayarlar-config [--file YOL] KOMUT
  set-access-code        erişim kodunu standart girdiden okur (bir satır)
  set-server-url URL     güncelleme sunucusunun kök adresi, &quot;/&quot; ile biten mutlak http veya https adresi
  set-public-key KEY     güncelleme yayıncısının minisign açık anahtarı
  set-ca-file PATH       https için güvenilen tek sertifikalar (PEM)
  set-proxy VALUE        http://host:port ya da http://user@host:port (parola standart girdiden,
                         bir satır); none: proxy yok; system: sistemin proxy ayarı
  set-language tr|en     programların dili, sistemin dili yerine
  show                   ayarları yazdırır (erişim kodunu ve özetini asla)
  log [--runs N]         programın son çalışmasının (ya da son N çalışmasının) günlüğünü yazdırır
Varsayılan dosya: bu komutun klasöründeki tvayarlar programının yanındaki tvayarlar.toml.
</translation>
    </message>
    <message>
        <source>Proxy password: </source>
        <translation>Proxy parolası: </translation>
    </message>
    <message>
        <source>No proxy password on standard input</source>
        <translation>Standart girdide proxy parolası yok</translation>
    </message>
</context>
<context>
    <name>File</name>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>&quot;%1&quot; dosyası açılamıyor. %2</translation>
    </message>
    <message>
        <source>Cannot read file &quot;%1&quot;. %2</source>
        <translation>&quot;%1&quot; dosyası okunamıyor. %2</translation>
    </message>
    <message>
        <source>Cannot read &quot;%1&quot;. %2</source>
        <translation>&quot;%1&quot; okunamıyor. %2</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation>&quot;%1&quot; dosyası oluşturulamıyor. %2</translation>
    </message>
    <message>
        <source>Cannot write &quot;%1&quot;. %2</source>
        <translation>&quot;%1&quot; yazılamıyor. %2</translation>
    </message>
</context>
<context>
    <name>Files</name>
    <message>
        <source>CANT DELETE EMPTY DIRECTORY:%1 %2</source>
        <translation>BOŞ KLASÖR SİLİNEMİYOR:%1 %2</translation>
    </message>
</context>
<context>
    <name>Log</name>
    <message>
        <source>The log &quot;%1&quot; cannot be written: %2. The tools work on without it.</source>
        <translation>&quot;%1&quot; günlüğü yazılamıyor: %2. Araçlar günlük olmadan çalışmaya devam ediyor.</translation>
    </message>
    <message>
        <source>the full log cannot be renamed</source>
        <translation>dolan günlüğün adı değiştirilemiyor</translation>
    </message>
</context>
<context>
    <name>Net</name>
    <message>
        <source>Stream write error</source>
        <translation>Akış yazma hatası</translation>
    </message>
    <message>
        <source> (the server redirects to https: set server_url to the https address)</source>
        <translation> (sunucu https adresine yönlendiriyor: lütfen server_url ayarına https adresini yazın)</translation>
    </message>
    <message>
        <source>Another download is still running</source>
        <translation>Başka bir indirme hâlâ sürüyor</translation>
    </message>
    <message>
        <source>Reply body of %1 bytes exceeds the limit of %2 bytes</source>
        <translation>Yanıt gövdesi (%1 bayt) %2 baytlık sınırı aşıyor</translation>
    </message>
    <message>
        <source>Invalid reply from the server: %1</source>
        <translation>Sunucudan geçersiz yanıt: %1</translation>
    </message>
    <message>
        <source>Reply body exceeds the limit of %1 bytes</source>
        <translation>Yanıt gövdesi %1 baytlık sınırı aşıyor</translation>
    </message>
    <message>
        <source>The transfer of &quot;%1&quot; is too slow: fewer than %2 bytes arrived in %3 s</source>
        <translation>&quot;%1&quot; aktarımı çok yavaş: %3 sn içinde %2 bayttan az veri geldi</translation>
    </message>
    <message>
        <source>Invalid URL: &quot;%1&quot;</source>
        <translation>Geçersiz URL: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Only http and https URLs can be fetched: &quot;%1&quot;</source>
        <translation>Yalnızca http ve https URL&apos;leri indirilebilir: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>%1: the proxy did not accept the user name and password</source>
        <translation>%1: proxy kullanıcı adını ve parolayı kabul etmedi</translation>
    </message>
    <message>
        <source>%1: the proxy asks for %2 authentication, and only Basic is supported</source>
        <translation>%1: proxy %2 kimlik doğrulaması istiyor; yalnızca Basic destekleniyor</translation>
    </message>
    <message>
        <source>%1: the proxy wants a user name and password; set them with tvayarlar-config set-proxy</source>
        <translation>%1: proxy kullanıcı adı ve parola istiyor; lütfen bunları tvayarlar-config set-proxy komutuyla belirleyin</translation>
    </message>
    <message>
        <source>The environment variable %1 does not name an http proxy (http://host:port)</source>
        <translation>%1 ortam değişkeni bir http proxy belirtmiyor (http://host:port)</translation>
    </message>
    <message>
        <source>http.proxy must be &quot;none&quot;, http://host:port or http://user:password@host:port</source>
        <translation>http.proxy &quot;none&quot;, http://host:port ya da http://user:password@host:port olmalıdır</translation>
    </message>
    <message>
        <source>not set (the system&apos;s settings)</source>
        <translation>belirlenmedi (sistemin ayarları)</translation>
    </message>
    <message>
        <source>none (straight to the server)</source>
        <translation>yok (doğrudan sunucuya)</translation>
    </message>
    <message>
        <source>Through the proxy %1: %2</source>
        <translation>%1 proxy&apos;si üzerinden: %2</translation>
    </message>
    <message>
        <source>Invalid reply from the proxy: bytes after its answer to CONNECT</source>
        <translation>Proxy&apos;den geçersiz yanıt: CONNECT yanıtından sonra fazladan bayt geldi</translation>
    </message>
    <message>
        <source>Interrupted system call.</source>
        <translation>Sistem çağrısı kesildi.</translation>
    </message>
    <message>
        <source>Permission denied.</source>
        <translation>İzin reddedildi.</translation>
    </message>
    <message>
        <source>Bad address.</source>
        <translation>Geçersiz adres.</translation>
    </message>
    <message>
        <source>Invalid argument.</source>
        <translation>Geçersiz bağımsız değişken.</translation>
    </message>
    <message>
        <source>Too many open files.</source>
        <translation>Çok fazla açık dosya var.</translation>
    </message>
    <message>
        <source>Resource temporarily unavailable.</source>
        <translation>Kaynak geçici olarak kullanılamıyor.</translation>
    </message>
    <message>
        <source>Operation now in progress.</source>
        <translation>İşlem şu anda sürüyor.</translation>
    </message>
    <message>
        <source>Operation already in progress.</source>
        <translation>İşlem zaten sürüyor.</translation>
    </message>
    <message>
        <source>Socket operation on non-socket.</source>
        <translation>Yuva olmayan bir nesnede yuva işlemi.</translation>
    </message>
    <message>
        <source>Message too long.</source>
        <translation>İleti çok uzun.</translation>
    </message>
    <message>
        <source>Protocol not supported.</source>
        <translation>Protokol desteklenmiyor.</translation>
    </message>
    <message>
        <source>Operation not supported on socket.</source>
        <translation>İşlem yuvada desteklenmiyor.</translation>
    </message>
    <message>
        <source>Address family not supported by protocol family.</source>
        <translation>Adres ailesi, protokol ailesince desteklenmiyor.</translation>
    </message>
    <message>
        <source>Address already in use.</source>
        <translation>Adres zaten kullanımda.</translation>
    </message>
    <message>
        <source>Cannot assign requested address.</source>
        <translation>İstenen adres atanamıyor.</translation>
    </message>
    <message>
        <source>Network is down.</source>
        <translation>Ağ çalışmıyor.</translation>
    </message>
    <message>
        <source>Network is unreachable.</source>
        <translation>Ağa ulaşılamıyor.</translation>
    </message>
    <message>
        <source>Net dropped connection or reset.</source>
        <translation>Ağ bağlantıyı düşürdü ya da sıfırladı.</translation>
    </message>
    <message>
        <source>Software caused connection abort.</source>
        <translation>Yazılım bağlantının kesilmesine neden oldu.</translation>
    </message>
    <message>
        <source>Connection reset by peer.</source>
        <translation>Bağlantı karşı tarafça sıfırlandı.</translation>
    </message>
    <message>
        <source>No buffer space available.</source>
        <translation>Kullanılabilir arabellek alanı yok.</translation>
    </message>
    <message>
        <source>Socket is already connected.</source>
        <translation>Yuva zaten bağlı.</translation>
    </message>
    <message>
        <source>Socket is not connected.</source>
        <translation>Yuva bağlı değil.</translation>
    </message>
    <message>
        <source>Cannot send or receive after socket is closed.</source>
        <translation>Yuva kapatıldıktan sonra veri gönderilemez ya da alınamaz.</translation>
    </message>
    <message>
        <source>Connection timed out.</source>
        <translation>Bağlantı zaman aşımına uğradı.</translation>
    </message>
    <message>
        <source>Connection refused.</source>
        <translation>Bağlantı reddedildi.</translation>
    </message>
    <message>
        <source>Host is down.</source>
        <translation>Ana bilgisayar çalışmıyor.</translation>
    </message>
    <message>
        <source>No route to host.</source>
        <translation>Ana bilgisayara yol yok.</translation>
    </message>
    <message>
        <source>Host not found.</source>
        <translation>Ana bilgisayar bulunamadı.</translation>
    </message>
    <message>
        <source>Non-authoritative response: Host not found.</source>
        <translation>Yetkili olmayan yanıt: Ana bilgisayar bulunamadı.</translation>
    </message>
    <message>
        <source>Non-recoverable error.</source>
        <translation>Kurtarılamaz hata.</translation>
    </message>
    <message>
        <source>Valid name, no data record of requested type.</source>
        <translation>Ad geçerli, ancak istenen türde veri kaydı yok.</translation>
    </message>
    <message>
        <source>Socket Error # %1</source>
        <translation>Yuva Hatası # %1</translation>
    </message>
    <message>
        <source>Connection Closed Gracefully.</source>
        <translation>Bağlantı düzgün biçimde kapatıldı.</translation>
    </message>
    <message>
        <source>the server does not speak TLS on this port</source>
        <translation>sunucu bu bağlantı noktasında TLS kullanmıyor</translation>
    </message>
    <message>
        <source>TLS handshake with %1 failed: the server closed the connection</source>
        <translation>%1 ile TLS el sıkışması başarısız oldu: sunucu bağlantıyı kapattı</translation>
    </message>
    <message>
        <source>Certificate of %1 does not match the host name</source>
        <translation>%1 sunucusunun sertifikası ana bilgisayar adıyla eşleşmiyor</translation>
    </message>
    <message>
        <source>Certificate of %1 is not trusted: %2</source>
        <translation>%1 sunucusunun sertifikasına güvenilmiyor: %2</translation>
    </message>
    <message>
        <source>TLS handshake with %1 failed: %2</source>
        <translation>%1 ile TLS el sıkışması başarısız oldu: %2</translation>
    </message>
</context>
<context>
    <name>Platform</name>
    <message>
        <source>There is not enough memory to read a line</source>
        <translation>Bir satırı okumak için bellek yetersiz</translation>
    </message>
    <message>
        <source>The line read is longer than %1 bytes</source>
        <translation>Okunan satır %1 bayttan uzun</translation>
    </message>
    <message>
        <source>The line read is not UTF-8 text</source>
        <translation>Okunan satır UTF-8 metin değil</translation>
    </message>
    <message>
        <source>System error %1</source>
        <translation>Sistem hatası %1</translation>
    </message>
</context>
<context>
    <name>Publish</name>
    <message>
        <source>usage: tvayarlar-publish --release N [--expires TIME | --valid-days D] -s SECRET_KEY [-p PUBLIC_KEY] [--force] INPUT OUTPUT
</source>
        <translation>kullanım: tvayarlar-publish --release N [--expires ZAMAN | --valid-days G] -s GİZLİ_ANAHTAR [-p AÇIK_ANAHTAR] [--force] GİRDİ ÇIKTI
</translation>
    </message>
    <message>
        <source>
INPUT is a release as it is to be installed: tavlin.exe, mobil.exe, tvbck.exe, yazdir.exe,
report/ with the report templates, dll/ with the ten libraries, and logo1024.png. OUTPUT
becomes the update server&apos;s root folder: logo1024.png, and 2026/ with the five packages and
their signatures, each signed with the trusted comment &quot;file:&lt;name&gt; release:&lt;N&gt;&quot; (and
&quot; expires:&lt;TIME&gt;&quot;).

  --release N        the release number, 1 to 999999999999999999, higher than the last one
  --expires TIME     signatures are refused after this UTC time, YYYY-MM-DDThh:mm:ssZ
  --valid-days D     signatures are refused D days from now
  -s SECRET_KEY      a minisign secret key file; a protected one asks for its password
  -p PUBLIC_KEY      a minisign public key file to check the packages with (default: the
                     secret key&apos;s own)
  --force            publish even when OUTPUT holds the same or a higher release
</source>
        <translation>
GİRDİ, kurulacağı haliyle bir sürümdür: tavlin.exe, mobil.exe, tvbck.exe, yazdir.exe,
rapor şablonlarıyla report/, on kütüphaneyle dll/ ve logo1024.png. ÇIKTI,
güncelleme sunucusunun kök klasörü olur: logo1024.png ve beş paketle imzalarını tutan 2026/;
her paket &quot;file:&lt;ad&gt; release:&lt;N&gt;&quot; (ve &quot; expires:&lt;ZAMAN&gt;&quot;) güvenilir yorumuyla
imzalanır.

  --release N        sürüm numarası, 1 ile 999999999999999999 arası, öncekinden büyük
  --expires ZAMAN    imzalar bu UTC zamanından sonra reddedilir, YYYY-MM-DDThh:mm:ssZ
  --valid-days G     imzalar bugünden G gün sonra reddedilir
  -s GİZLİ_ANAHTAR   minisign gizli anahtar dosyası; korumalıysa parolası sorulur
  -p AÇIK_ANAHTAR    paketlerin denetleneceği minisign açık anahtar dosyası (varsayılan:
                     gizli anahtarın kendi açık anahtarı)
  --force            ÇIKTI aynı ya da daha yüksek bir sürümü tutsa da yayımlar
</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 bir değer gerektirir</translation>
    </message>
    <message>
        <source>--valid-days needs a whole number of days from 1 to 36500</source>
        <translation>--valid-days 1 ile 36500 arasında tam sayı gün gerektirir</translation>
    </message>
    <message>
        <source>give --expires or --valid-days, not both</source>
        <translation>lütfen --expires ya da --valid-days verin, ikisini birden değil</translation>
    </message>
    <message>
        <source>--release needs a whole number from 1 to 999999999999999999 without leading zeros</source>
        <translation>--release, başında sıfır olmayan, 1 ile 999999999999999999 arasında bir tam sayı gerektirir</translation>
    </message>
    <message>
        <source>--expires needs a UTC time YYYY-MM-DDThh:mm:ssZ</source>
        <translation>--expires bir UTC zamanı gerektirir: YYYY-MM-DDThh:mm:ssZ</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>bilinmeyen seçenek %1</translation>
    </message>
    <message>
        <source>--release, -s, INPUT and OUTPUT are needed</source>
        <translation>--release, -s, GİRDİ ve ÇIKTI gereklidir</translation>
    </message>
    <message>
        <source>the expiry time has already passed</source>
        <translation>geçerlilik süresi zaten dolmuş</translation>
    </message>
    <message>
        <source>
Published release %1 into %2
</source>
        <translation>
%1 sürümü yayımlandı: %2
</translation>
    </message>
    <message>
        <source>  signatures expire: %1
</source>
        <translation>  imzaların geçerlilik sonu: %1
</translation>
    </message>
    <message>
        <source>never</source>
        <translation>hiçbir zaman</translation>
    </message>
    <message>
        <source>  2026/%1 %2  (%3 %4, %5 unpacked)
</source>
        <translation>  2026/%1 %2  (%3 %4, açılmış hali %5)
</translation>
    </message>
    <message>
        <source>file</source>
        <translation>dosya</translation>
    </message>
    <message>
        <source>files</source>
        <translation>dosya</translation>
    </message>
    <message>
        <source>  %1 packages, %2
</source>
        <translation>  %1 paket, %2
</translation>
    </message>
    <message>
        <source>  key ID %1, public key %2
</source>
        <translation>  anahtar kimliği %1, açık anahtar %2
</translation>
    </message>
    <message>
        <source>Password for the secret key: </source>
        <translation>Gizli anahtarın parolası: </translation>
    </message>
    <message>
        <source>&quot;%1&quot; differs from &quot;%2&quot;</source>
        <translation>&quot;%1&quot; ile &quot;%2&quot; farklı</translation>
    </message>
    <message>
        <source>%1 is signed for release %2, not %3</source>
        <translation>%1, %3 sürümü için değil, %2 sürümü için imzalanmış</translation>
    </message>
    <message>
        <source>No temporary folder to check %1 in: %2</source>
        <translation>Denetim için geçici klasör yok (%1): %2</translation>
    </message>
    <message>
        <source>%1 does not hold the files of the release: it holds &quot;%2&quot;, expected &quot;%3&quot;</source>
        <translation>%1 sürümün dosyalarını tutmuyor: içindekiler &quot;%2&quot;, beklenenler &quot;%3&quot;</translation>
    </message>
    <message>
        <source>No password was given for the secret key</source>
        <translation>Gizli anahtar için parola verilmedi</translation>
    </message>
    <message>
        <source>Cannot put &quot;%1&quot; in place: %2</source>
        <translation>&quot;%1&quot; yerine konamıyor: %2</translation>
    </message>
    <message>
        <source>The output folder already holds release %1; release %2 must be higher (--force publishes it all the same, and installations that have a higher release refuse it)</source>
        <translation>Çıktı klasöründe zaten %1 sürümü var; %2 sürümü bundan yüksek olmalıdır (--force yine de yayımlar, daha yüksek bir sürüme sahip kurulumlar ise onu reddeder)</translation>
    </message>
    <message>
        <source>%1 %2 written and signed</source>
        <translation>%1 %2 yazıldı ve imzalandı</translation>
    </message>
    <message>
        <source>%1 %2 checked: verified, extracted, identical to the release</source>
        <translation>%1 %2 denetlendi: doğrulandı, çıkarıldı, sürümle aynı</translation>
    </message>
    <message>
        <source>Cannot copy &quot;%1&quot;</source>
        <translation>&quot;%1&quot; kopyalanamıyor</translation>
    </message>
    <message>
        <source>Cannot create &quot;%1&quot;</source>
        <translation>&quot;%1&quot; oluşturulamıyor</translation>
    </message>
    <message>
        <source>Cannot create a folder in &quot;%1&quot;: %2</source>
        <translation>&quot;%1&quot; içinde klasör oluşturulamıyor: %2</translation>
    </message>
    <message>
        <source>%1 (neither a file nor a folder)</source>
        <translation>%1 (ne dosya ne klasör)</translation>
    </message>
    <message>
        <source>report/ with the report templates</source>
        <translation>rapor şablonlarıyla report/</translation>
    </message>
    <message>
        <source>The release folder &quot;%1&quot; does not exist</source>
        <translation>&quot;%1&quot; sürüm klasörü yok</translation>
    </message>
    <message>
        <source>The release in &quot;%1&quot; is incomplete or unusable; missing or not a plain file: %2</source>
        <translation>&quot;%1&quot; içindeki sürüm eksik ya da kullanılamaz; eksik olan ya da düz dosya olmayan: %2</translation>
    </message>
    <message>
        <source>Interrupted; nothing was published, and the staged packages are removed</source>
        <translation>Kesildi; hiçbir şey yayımlanmadı ve hazırlanan paketler silindi</translation>
    </message>
    <message>
        <source>something other than a file is in its way</source>
        <translation>yerinde dosya olmayan bir şey var</translation>
    </message>
    <message>
        <source>; the output folder is as it was</source>
        <translation>; çıktı klasörü olduğu gibi kaldı</translation>
    </message>
    <message>
        <source>; these could not be put back as they were: &quot;%1&quot;</source>
        <translation>; şunlar eski hâllerine döndürülemedi: &quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Unable to write to %1</source>
        <translation>Şu dosyaya yazılamıyor: %1</translation>
    </message>
    <message>
        <source>Text exceeds memo capacity</source>
        <translation>Metin, not alanının kapasitesini aşıyor</translation>
    </message>
</context>
<context>
    <name>Signing</name>
    <message>
        <source>The signature library cannot be initialised</source>
        <translation>İmza kütüphanesi başlatılamıyor</translation>
    </message>
    <message>
        <source>The secret key &quot;%1&quot; cannot be used: %2</source>
        <translation>&quot;%1&quot; gizli anahtarı kullanılamıyor: %2</translation>
    </message>
    <message>
        <source>not enough memory to derive the key from the password</source>
        <translation>anahtarı paroladan türetmek için bellek yetersiz</translation>
    </message>
    <message>
        <source>it is not a minisign secret key file</source>
        <translation>bir minisign gizli anahtar dosyası değil</translation>
    </message>
    <message>
        <source>its algorithms are not minisign&apos;s Ed25519</source>
        <translation>algoritmaları minisign&apos;ın Ed25519&apos;u değil</translation>
    </message>
    <message>
        <source>its key derivation is unknown</source>
        <translation>anahtar türetme yöntemi bilinmiyor</translation>
    </message>
    <message>
        <source>the password is wrong</source>
        <translation>parola yanlış</translation>
    </message>
    <message>
        <source>its checksum does not match</source>
        <translation>sağlama toplamı uyuşmuyor</translation>
    </message>
    <message>
        <source>its two halves do not belong together</source>
        <translation>iki yarısı birbirine ait değil</translation>
    </message>
    <message>
        <source>A trusted comment must be one line</source>
        <translation>Güvenilir yorum tek satır olmalıdır</translation>
    </message>
    <message>
        <source>There is not enough memory for a secret</source>
        <translation>Gizli bir değer için bellek yetersiz</translation>
    </message>
</context>
<context>
    <name>Tls</name>
    <message>
        <source>unknown error</source>
        <translation>bilinmeyen hata</translation>
    </message>
    <message>
        <source>The certificates in &quot;%1&quot; cannot be read: %2</source>
        <translation>&quot;%1&quot; dosyasındaki sertifikalar okunamıyor: %2</translation>
    </message>
    <message>
        <source>There is no PEM certificate in &quot;%1&quot;</source>
        <translation>&quot;%1&quot; dosyasında PEM sertifikası yok</translation>
    </message>
    <message>
        <source>TLS cannot be set up: %1</source>
        <translation>TLS ayarlanamıyor: %1</translation>
    </message>
    <message>
        <source>The system&apos;s trusted certificates cannot be read</source>
        <translation>Sistemin güvenilen sertifikaları okunamıyor</translation>
    </message>
    <message>
        <source>TLS cannot be set up for the host name %1</source>
        <translation>%1 ana bilgisayar adı için TLS ayarlanamıyor</translation>
    </message>
</context>
<context>
    <name>Update</name>
    <message>
        <source>The installation folder &quot;%1&quot; cannot be opened: %2</source>
        <translation>&quot;%1&quot; kurulum klasörü açılamıyor: %2</translation>
    </message>
    <message>
        <source> The Tavlin program &quot;%1&quot; could not be started again: %2</source>
        <translation> &quot;%1&quot; Tavlin programı yeniden başlatılamadı: %2</translation>
    </message>
    <message>
        <source>The update was installed, but the Tavlin program &quot;%1&quot; could not be started: %2</source>
        <translation>Güncelleme kuruldu, ancak &quot;%1&quot; Tavlin programı başlatılamadı: %2</translation>
    </message>
    <message>
        <source>The current folder, which is the Tavlin installation folder, cannot be read: %1. Start the program again from the installation folder</source>
        <translation>Geçerli klasör (Tavlin kurulum klasörü) okunamıyor: %1. Lütfen programı kurulum klasöründen yeniden başlatın</translation>
    </message>
    <message>
        <source>The update was not started: the current folder &quot;%1&quot; is not the folder of the program &quot;%2&quot;. Start the program from its folder, the Tavlin installation folder (a shortcut to it needs that folder as its start folder)</source>
        <translation>Güncelleme başlatılmadı: geçerli klasör &quot;%1&quot;, &quot;%2&quot; programının klasörü değil. Lütfen programı kendi klasöründen, yani Tavlin kurulum klasöründen başlatın (programa giden bir kısayolun başlangıç klasörü de bu klasör olmalıdır)</translation>
    </message>
    <message>
        <source>process %1: %2</source>
        <translation>işlem %1: %2</translation>
    </message>
    <message>
        <source>its program file cannot be read</source>
        <translation>program dosyası okunamıyor</translation>
    </message>
    <message>
        <source>a folder stands in its place</source>
        <translation>yerinde bir klasör var</translation>
    </message>
    <message>
        <source>it is a link, and nothing is written through links</source>
        <translation>bir bağlantı; bağlantılar üzerinden hiçbir şey yazılmaz</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>normal bir dosya değil</translation>
    </message>
    <message>
        <source>The update cannot be installed: &quot;%1&quot; cannot be written (%2). No program, library or report template was changed.</source>
        <translation>Güncelleme kurulamıyor: &quot;%1&quot; dosyası yazılamıyor (%2). Hiçbir program, kitaplık ya da rapor şablonu değiştirilmedi.</translation>
    </message>
    <message>
        <source> This user may not write in &quot;%1&quot;: start the program as a user who may (on Windows, as administrator).</source>
        <translation> Bu kullanıcı &quot;%1&quot; klasörüne yazamaz: lütfen programı yazma izni olan bir kullanıcıyla başlatın (Windows&apos;ta yönetici olarak).</translation>
    </message>
    <message>
        <source>The update cannot be installed: the running program &quot;%1&quot; cannot be terminated by this user (%2). Close it, or start the update as a user who may end it. No program, library or report template was changed.</source>
        <translation>Güncelleme kurulamıyor: çalışan &quot;%1&quot; programı bu kullanıcı tarafından sonlandırılamıyor (%2). Lütfen programı kapatın ya da güncellemeyi onu sonlandırabilecek bir kullanıcıyla başlatın. Hiçbir program, kitaplık ya da rapor şablonu değiştirilmedi.</translation>
    </message>
    <message>
        <source>The update could not be installed: the running program &quot;%1&quot; could not be terminated (%2).</source>
        <translation>Güncelleme kurulamadı: çalışan &quot;%1&quot; programı sonlandırılamadı (%2).</translation>
    </message>
    <message>
        <source>An update was cut short while it replaced the installed files (its journal &quot;%1&quot; remained).</source>
        <translation>Bir güncelleme, kurulu dosyaları değiştirirken yarıda kesildi (&quot;%1&quot; işlem kaydı geride kaldı).</translation>
    </message>
    <message>
        <source>Every file that it had replaced has its previous version again.</source>
        <translation>Değiştirdiği her dosyanın önceki sürümü geri yüklendi.</translation>
    </message>
    <message>
        <source>Putting the previous version of &quot;%1&quot; back failed (%2); the program tries again when it starts next.</source>
        <translation>&quot;%1&quot; dosyasının önceki sürümü geri yüklenemedi (%2); program bir sonraki açılışında yeniden deneyecek.</translation>
    </message>
    <message>
        <source>it is not a journal of this program</source>
        <translation>bu programın işlem kaydı değil</translation>
    </message>
    <message>
        <source> It cannot be read (%1), so the installed files may be a mix of two releases. Remove the journal, then install the update again.</source>
        <translation> Kayıt okunamıyor (%1); bu yüzden kurulu dosyalar iki sürümün karışımı olabilir. Lütfen işlem kaydını silin, ardından güncellemeyi yeniden kurun.</translation>
    </message>
    <message>
        <source> The journal cannot be removed: %1.</source>
        <translation> İşlem kaydı silinemiyor: %1.</translation>
    </message>
    <message>
        <source> Press &quot;Dosyaları İndir&quot; to install the update again.</source>
        <translation> Güncellemeyi yeniden kurmak için lütfen &quot;Dosyaları İndir&quot; düğmesine basın.</translation>
    </message>
    <message>
        <source>Package &quot;%1&quot; does not hold &quot;%2&quot;, which it installs</source>
        <translation>&quot;%1&quot; paketinde, kurması gereken &quot;%2&quot; dosyası yok</translation>
    </message>
    <message>
        <source>The update could not be installed: &quot;%1&quot; could not be replaced (%2).</source>
        <translation>Güncelleme kurulamadı: &quot;%1&quot; dosyası değiştirilemedi (%2).</translation>
    </message>
    <message>
        <source>The update could not be installed: its journal &quot;%1&quot; cannot be removed (%2).</source>
        <translation>Güncelleme kurulamadı: &quot;%1&quot; işlem kaydı silinemiyor (%2).</translation>
    </message>
    <message>
        <source>The update&apos;s journal &quot;%1&quot; cannot hold the name of a file that the update installs</source>
        <translation>Güncellemenin &quot;%1&quot; işlem kaydı, güncellemenin kurduğu bir dosyanın adını tutamıyor</translation>
    </message>
    <message>
        <source>The update&apos;s journal &quot;%1&quot; cannot be written: %2</source>
        <translation>Güncellemenin &quot;%1&quot; işlem kaydı yazılamıyor: %2</translation>
    </message>
    <message>
        <source>Set one with the command tvayarlar-config set-public-key</source>
        <translation>Lütfen tvayarlar-config set-public-key komutuyla bir anahtar belirleyin</translation>
    </message>
    <message>
        <source>No public key for the update packages is set in &quot;%1&quot;. %2</source>
        <translation>&quot;%1&quot; dosyasında güncelleme paketleri için açık anahtar yok. %2</translation>
    </message>
    <message>
        <source>%1 (in &quot;%2&quot;). %3</source>
        <translation>%1 (&quot;%2&quot; dosyasında). %3</translation>
    </message>
</context>
<context>
    <name>Verify</name>
    <message>
        <source>it does not have the four lines of a minisign signature</source>
        <translation>bir minisign imzasının dört satırına sahip değil</translation>
    </message>
    <message>
        <source>its comment lines are missing</source>
        <translation>yorum satırları eksik</translation>
    </message>
    <message>
        <source>its signature lines are not valid</source>
        <translation>imza satırları geçerli değil</translation>
    </message>
    <message>
        <source>Package &quot;%1&quot; failed verification: %2</source>
        <translation>&quot;%1&quot; paketi doğrulanamadı: %2</translation>
    </message>
    <message>
        <source>its trusted comment has more than one %1: token (&quot;%2&quot;)</source>
        <translation>güvenilir yorumunda birden fazla %1: belirteci var (&quot;%2&quot;)</translation>
    </message>
    <message>
        <source>its signature names no release (trusted comment &quot;%1&quot;)</source>
        <translation>imzası bir sürüm belirtmiyor (güvenilir yorum &quot;%1&quot;)</translation>
    </message>
    <message>
        <source>its release &quot;%1&quot; is malformed (a release is a whole number from 1 to 999999999999999999, without sign or leading zeros)</source>
        <translation>sürümü &quot;%1&quot; hatalı (sürüm, işaretsiz ve başında sıfır olmayan, 1 ile 999999999999999999 arasında bir tam sayıdır)</translation>
    </message>
    <message>
        <source>its expiry time &quot;%1&quot; is malformed (expected the UTC form YYYY-MM-DDThh:mm:ssZ)</source>
        <translation>geçerlilik sonu &quot;%1&quot; hatalı (beklenen UTC biçimi YYYY-MM-DDThh:mm:ssZ)</translation>
    </message>
    <message>
        <source>its signature of release %1 expired at %2, so the update server offers an outdated release</source>
        <translation>%1 sürümünün imzasının süresi %2 tarihinde doldu; güncelleme sunucusu eskimiş bir sürüm sunuyor</translation>
    </message>
    <message>
        <source>The public key is not a minisign public key: expected one base64 line, optionally after its comment line</source>
        <translation>Açık anahtar bir minisign açık anahtarı değil: tek bir base64 satırı bekleniyor, isteğe bağlı olarak yorum satırından sonra</translation>
    </message>
    <message>
        <source>The public key is not a minisign public key: &quot;%1&quot; is not the base64 text of one</source>
        <translation>Açık anahtar bir minisign açık anahtarı değil: &quot;%1&quot; böyle bir anahtarın base64 metni değil</translation>
    </message>
    <message>
        <source>The public key is not a minisign public key: its algorithm is not Ed25519</source>
        <translation>Açık anahtar bir minisign açık anahtarı değil: algoritması Ed25519 değil</translation>
    </message>
    <message>
        <source>the signature library cannot be initialised</source>
        <translation>imza kütüphanesi başlatılamıyor</translation>
    </message>
    <message>
        <source>no public key is configured</source>
        <translation>yapılandırmada açık anahtar yok</translation>
    </message>
    <message>
        <source>the configured key is unusable (%1)</source>
        <translation>yapılandırmadaki anahtar kullanılamıyor (%1)</translation>
    </message>
    <message>
        <source>its signature file &quot;%1&quot; is malformed (%2)</source>
        <translation>imza dosyası &quot;%1&quot; hatalı (%2)</translation>
    </message>
    <message>
        <source>its signature file &quot;%1&quot; is malformed (unknown signature algorithm)</source>
        <translation>imza dosyası &quot;%1&quot; hatalı (bilinmeyen imza algoritması)</translation>
    </message>
    <message>
        <source>it is signed with another key (key ID %1, the configured key is %2)</source>
        <translation>başka bir anahtarla imzalanmış (anahtar kimliği %1, yapılandırmadaki anahtar %2)</translation>
    </message>
    <message>
        <source>its signature does not match its content</source>
        <translation>imzası içeriğiyle uyuşmuyor</translation>
    </message>
    <message>
        <source>the trusted comment of its signature has been altered</source>
        <translation>imzasının güvenilir yorumu değiştirilmiş</translation>
    </message>
    <message>
        <source>it was signed for another file (trusted comment &quot;%1&quot;)</source>
        <translation>başka bir dosya için imzalanmış (güvenilir yorum &quot;%1&quot;)</translation>
    </message>
    <message>
        <source>it belongs to release %1, but this run installs release %2; packages of different releases are never installed together</source>
        <translation>%1 sürümüne ait, ancak bu çalışma %2 sürümünü kuruyor; farklı sürümlerin paketleri asla birlikte kurulmaz</translation>
    </message>
    <message>
        <source>its release %1 is older than release %2, which this installation already has</source>
        <translation>%1 sürümü, bu kurulumda zaten bulunan %2 sürümünden eski</translation>
    </message>
</context>
</TS>
