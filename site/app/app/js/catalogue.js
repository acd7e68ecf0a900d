import { companionOrigin } from './hosts.js';

const titles = [
  { slug: 'moon-blade', name: 'Лунный клинок', genre: 'Фэнтези', year: 2025, episodes: 12, score: 8.7 },
  { slug: 'wind-garden', name: 'Сад ветров', genre: 'Повседневность', year: 2024, episodes: 24, score: 8.1 },
  { slug: 'steel-cranes', name: 'Стальные журавли', genre: 'Меха', year: 2025, episodes: 13, score: 7.9 },
  { slug: 'shadowless-city', name: 'Город без теней', genre: 'Детектив', year: 2023, episodes: 10, score: 8.4 },
  { slug: 'last-train', name: 'Последняя электричка', genre: 'Драма', year: 2024, episodes: 1, score: 9.0 },
  { slug: 'sea-star', name: 'Морская звезда', genre: 'Приключения', year: 2025, episodes: 26, score: 7.6 },
];

function episodes(count) {
  if (count === 1) return 'фильм';
  const tail = count % 10;
  const word = tail === 1 && count !== 11 ? 'серия' : tail >= 2 && tail <= 4 && (count < 12 || count > 14) ? 'серии' : 'серий';
  return `${count} ${word}`;
}

function card(title) {
  const article = document.createElement('article');
  article.className = 'card';
  article.dataset.genre = title.genre;
  const poster = document.createElement('img');
  poster.src = `${companionOrigin}/posters/${title.slug}.svg`;
  poster.alt = `Постер «${title.name}»`;
  poster.loading = 'lazy';
  const text = document.createElement('div');
  const name = document.createElement('h3');
  name.textContent = title.name;
  const line = document.createElement('p');
  line.textContent = `${title.genre} · ${title.year} · ${episodes(title.episodes)} · `;
  const score = document.createElement('span');
  score.className = 'score';
  score.textContent = `★ ${title.score.toFixed(1)}`;
  line.append(score);
  text.append(name, line);
  article.append(poster, text);
  return article;
}

function chip(label, genre, chips, cards) {
  const button = document.createElement('button');
  button.textContent = label;
  button.addEventListener('click', () => {
    for (const other of chips.children) other.classList.toggle('active', other === button);
    for (const item of cards.children) item.hidden = genre !== null && item.dataset.genre !== genre;
  });
  return button;
}

export function showCatalogue() {
  const cards = document.getElementById('cards');
  const chips = document.getElementById('genres');
  cards.append(...titles.map(card));
  chips.append(chip('Все', null, chips, cards), ...titles.map((t) => chip(t.genre, t.genre, chips, cards)));
  chips.firstChild.classList.add('active');
}
